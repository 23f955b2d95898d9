#pragma once
// Delete Set: the three screens of a set and its folder. The Originals are
// never deleted; the Default set only after a question.

#include <optional>
#include <string>

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/Trash.h"

namespace vistrel {

inline constexpr const char* kKeepOriginals = "You cannot delete your Originals Set";
inline constexpr const char* kDeleteDefaultQuestion = "Are you sure you want to delete your Default Set?";

enum class DeleteSetCase {
    Missing,    // no folder of that key (or no folder key at all)
    Group,      // a group: not for this command
    Originals,  // refused with kKeepOriginals
    Default,    // deleted after kDeleteDefaultQuestion is answered Yes
    Set,        // deleted at once
};

DeleteSetCase deleteSetCase(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key);

// Deletes the set's screens and then its folder; what stayed is told. What
// it deletes goes into trash, where one is given and can take it.
std::optional<Failure> deleteSet(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key,
                                 const Trash* trash);

}  // namespace vistrel
