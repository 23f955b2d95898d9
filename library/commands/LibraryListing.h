#pragma once
// The library's folders in the order of the main window's tree: the groups
// (sorted) each with its sets, then the sets outside groups, each with any
// folders it holds, then Originals and Default where they are.

#include <string>
#include <vector>

#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

struct ListedFolder {
    enum class Kind { Group, Set, Originals, Default };
    Kind kind = Kind::Set;
    std::string key;  // "G\", "G\Moon\", "Originals\"
};

// Scans and sorts the library into SetList first. leftOut receives how many
// folders the list had no room for.
std::vector<ListedFolder> listLibrary(const fs::FileSystem& fs, ProgramValues& values, int* leftOut = nullptr);

}  // namespace vistrel
