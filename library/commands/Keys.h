#pragma once
// Keys name the library's folders as the tree does: "Name\" for a top-level
// set or group, "Group\Set\" for a set inside a group, "Originals\",
// "Default\", and "First" for the library root itself.

#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// A key that names a folder below the library root.
inline bool isFolderKey(const std::string& key) { return !key.empty() && key != "First" && key.back() == '\\'; }

// Whether the folder of a key is there (trailing backslashes allowed).
bool isFolderAt(const fs::FileSystem& fs, const std::string& path);

// Whether key names a group: a folder holding group.txt as a plain file.
bool isGroupKey(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key);

}  // namespace vistrel
