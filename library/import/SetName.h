#pragma once
// The name an imported set gets: its folder's (or pack's) name made a name
// New Set would take, then made free: an entry of that name in the library
// root or the target group, or a set made earlier by the same import, gives
// "Name (2)", "Name (3)", ... Originals and Default are never made this way.

#include <set>
#include <string>
#include <string_view>

#include "platform/fs/FileSystem.h"

namespace vistrel::import {

// Each character a folder name cannot hold becomes '_'; blanks and dots at
// the ends go, as Windows drops them; a long name is cut. Never empty.
std::string plainSetName(std::string_view raw);

// Names are compared without regard to case, as the library's are.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using TakenNames = std::set<std::string, NameLess>;

// The first of name, "name (2)", "name (3)", ... that is free in the library
// root and in groupKey ("" for the root, else "Group\"), and not in taken.
std::string freeSetName(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& groupKey,
                        const std::string& name, const TakenNames& taken);

}  // namespace vistrel::import
