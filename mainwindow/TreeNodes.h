#pragma once
// Nodes of the library tree: each carries its key (the folder path relative to
// the library root, ending in a backslash; "First" for the root) and the
// position of its picture in the tree's list.

#include <QImage>
#include <vector>

namespace vistrel {

enum class NodePicture { Program = 1, Group = 2, Set = 3 };

// The tree's pictures at 32 x 32 pixels, each at the position of its
// NodePicture number (the first is none). Drawn on any thread.
std::vector<QImage> drawNodePictures();

}  // namespace vistrel
