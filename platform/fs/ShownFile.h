#pragma once
// A file named in Vistrel's own messages, where the user knows it: a file
// on drive C:, the Windows drive, by its Windows path ("C:\WINDOWS\logow.sys"),
// and any other by the Linux path it has ("/home/me/Pictures/sunset.jpg"
// rather than "Z:\home\me\Pictures\sunset.jpg"). The Startup folder, which
// lies on Linux whatever its Windows path says, counts as Linux. A Windows
// path has one backslash between its names.

#include <string>
#include <string_view>

#include "platform/fs/FileSystem.h"

namespace vistrel::fs {

// The path as text, exact (for JSON, and for messages the front ends escape).
std::string knownPath(const FileSystem& fs, std::string_view windowsPath);

// knownPath escaped as fs::escapedText escapes, for a terminal or a window.
std::string shownFile(const FileSystem& fs, std::string_view windowsPath);

}  // namespace vistrel::fs
