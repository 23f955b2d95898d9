#pragma once
// Delete Group (the group with every set in it) and Remove Group (its sets
// moved up into the library root, then the group gone). Both ask first.

#include <optional>
#include <string>

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/Trash.h"

namespace vistrel {

inline constexpr const char* kDeleteGroupQuestion = "Are you sure you want to delete the current Group and all it's Sets?";
// The two lines are parted by a carriage return alone.
inline constexpr const char* kRemoveGroupQuestion =
    "Are you sure you want to remove the current Group\rand move all its Sets up one level?";

// Both take the key of a group (isGroupKey); what stayed is told. What
// Delete Group deletes goes into trash, where one is given and can take it.
std::optional<Failure> deleteGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                   const Trash* trash);
std::optional<Failure> removeGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key);

}  // namespace vistrel
