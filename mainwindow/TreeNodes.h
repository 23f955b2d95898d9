#pragma once
// Nodes of the library tree: each carries its key (the folder path relative to
// the library root, ending in a backslash; "First" for the root) and the
// position of its picture in the tree's list.

namespace vistrel {

enum class NodePicture { Program = 1, Group = 2, Set = 3 };

}  // namespace vistrel
