#pragma once
// Move Set ("Add To Group"): a set moved by its own folder name into a group.

#include <optional>
#include <string>

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// Why the set at key cannot be moved into a group (the Originals, the Default
// set, nothing chosen, a set that has gone, a group), or "" when it can.
std::string moveSetRefusal(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key);

// Refuses a move when the group (its key, "Name\") already holds an entry of
// the set's name; nothing is moved then.
std::optional<Failure> moveSetNameClash(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                        const std::string& groupKey);

// Moves the set's screens into a folder of its name in the group, then
// removes its old folder; what could not be done is told.
std::optional<Failure> moveSet(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                               const std::string& groupKey);

}  // namespace vistrel
