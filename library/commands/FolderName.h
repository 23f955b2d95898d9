#pragma once
// Names typed for a new set or group become one folder directly below the
// library (or a group). A name that would climb out of it, reach into a
// sub-folder or another drive, act as a wildcard in later lookups, or that
// Windows cannot hold, is refused before anything is made.

#include <string>
#include <string_view>

namespace vistrel {

// False for "." and "..", and for a name holding a control character or any
// of \ / : * ? " < > |.
bool isPlainFolderName(std::string_view name);

// The refusal shown for such a name; kind is "set" or "group".
std::string unusableNameText(std::string_view kind);

// The title of every refusal of the New Set and New Group dialogs.
inline constexpr const char* kSavingScreenSets = "Saving Screen Sets";

// Refused by both: an entry of that name is in the library root already.
inline constexpr const char* kNameExists = "That set name already exists.";

}  // namespace vistrel
