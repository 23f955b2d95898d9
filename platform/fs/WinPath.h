#pragma once
// Windows path text taken apart: drive, anchor and components, with doubled
// backslashes, "." and ".." already resolved and each name trimmed as Windows
// stores it. The one place that decides how a Windows path reads; no
// file-system access.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Ascii.h"

namespace vistrel::fs {

struct WinPath {
    enum class Anchor {
        Absolute,       // "C:\dir"
        CurrentDrive,   // "\dir": the drive of the current directory
        DriveRelative,  // "C:dir": the current directory if it is on C:, else C:'s root
        Relative,       // "dir": the current directory
    };
    Anchor anchor = Anchor::Relative;
    char drive = 0;                  // 'A'..'Z' when the text names one
    std::vector<std::string> parts;  // never "", "." or ".."; see parseWinPath for trailing ' ' and '.'
    std::size_t ups = 0;             // ".." left over at the front of a relative path
    bool trailingSeparator = false;  // the text ended in a backslash
};

// Parses text; on failure returns nullopt and says why in reason. A '/' or a
// NUL in a name is refused: the host cannot hold either inside a name.
// Trailing spaces and dots are dropped from every name, as Windows drops
// them ("Sun " and "Sun." are "Sun"). A name pattern with '*' or '?' is left
// as given, since "*." means names without an extension, and so is a name of
// nothing but spaces and dots, which Windows cannot store and the host can
// (".. " is such a name and never climbs).
std::optional<WinPath> parseWinPath(std::string_view text, std::string& reason);

// name as Windows stores it: without trailing spaces and dots, unless it
// holds nothing else.
std::string_view windowsName(std::string_view name);

// Names compared as Windows compares them (platform/text/Ascii.h).
using text::lowerAscii;
using text::sameName;

// text with each run of backslashes shown as one, as the file system reads
// them: a path built on a drive root's library ("L:\\Sun") reads "L:\Sun".
std::string singleBackslashes(std::string_view text);

// "C:\" for no parts, else "C:\a\b" (no trailing backslash).
std::string joinWinPath(char drive, const std::vector<std::string>& parts);

}  // namespace vistrel::fs
