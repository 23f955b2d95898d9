#pragma once
// Symbolic links in the library are followed for reading only. Nothing is
// deleted, moved, written or made plain through one, so a link to a folder
// elsewhere never lets a command change what lies outside the library.

#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// Whether the entry at path (a Windows path) is itself a symbolic link.
bool isLink(const fs::FileSystem& fs, const std::string& path);

// Path itself when it is a link, else its folder (the part before the last
// backslash) when that is one; "" when neither is.
std::string linkOnTheWay(const fs::FileSystem& fs, const std::string& path);

// The line that says a link was left alone: "<path> is a link to ...".
std::string linkLeftAlone(const fs::FileSystem& fs, const std::string& path);

}  // namespace vistrel
