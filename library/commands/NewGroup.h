#pragma once
// New Group: an empty group in the library root, a folder holding an empty
// group.txt.

#include <optional>
#include <string>

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

enum class NewGroupCheck {
    Ready,
    Nothing,       // no name
    NameTaken,     // "That set name already exists."
    UnusableName,  // the name is no plain folder name
};

// The message of a refusal (title "Saving Screen Sets"); "" for Ready and Nothing.
std::string newGroupRefusal(NewGroupCheck check);

// Checks the name as typed: an entry of that name in the library root (a
// wildcard matches as one) or a name no folder can have is refused.
NewGroupCheck checkNewGroup(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name);

// Makes the group; a folder whose group.txt cannot be made is taken back.
std::optional<Failure> makeNewGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name);

}  // namespace vistrel
