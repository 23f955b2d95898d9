#pragma once
// The settings file logo.ini and the Windows directory, through the
// file-system layer.

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// The whole of a settings file as text; "" when there is none (nor a plain
// or hidden file of that name). One that is there and cannot be read (larger
// than any settings file, unreadable, a folder in its place) is an error
// whose reason says why in the words of a settings file.
fs::Result<std::string> readSettingsFile(const fs::FileSystem& fs, const std::string& file);

// What every program that goes on without the settings of file tells the
// user, once (the file named as fs::knownPath names it, to be escaped): "The settings file ... cannot be read, so its settings are not
// used: it is a folder." "" when the file can be read or is not there.
std::string unreadableSettings(const fs::FileSystem& fs, const std::string& file);

// The value of key in section of the profile file, cut to 254 characters;
// "" when the file, the section or the key is missing, or when the file
// cannot be read (unreadableSettings says why).
std::string ReadIniValue(const fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::string& file);

// Stores key=value in section, creating the file and the section as needed;
// a null value removes the key. A value holding a line break is refused, as
// it would write a second key. A file that exists in any form (hidden,
// system, read-only) is updated with its other lines and its attributes
// kept; only a missing file is created.
fs::Status WriteIniValue(fs::FileSystem& fs, const std::string& section, const std::string& key,
                         const std::optional<std::string>& value, const std::string& file);

// One key to store (a value) or to remove (nullopt).
struct IniChange {
    std::string key;
    std::optional<std::string> value;
};

// Several keys of section changed as one replacement of the file: all of
// them are stored or, on a failure, none.
fs::Status WriteIniValues(fs::FileSystem& fs, const std::string& section, const std::vector<IniChange>& changes,
                          const std::string& file);

// The folder of the waiting and shut-off screens, ending in a backslash.
std::string GetWindowsDir(const fs::FileSystem& fs);

// A colour key of section "Colors" when it reads as a number greater than 0
// (red + 256 * green + 65536 * blue); nullopt leaves the design colour.
std::optional<unsigned> colourValue(const std::string& text);

}  // namespace vistrel
