#pragma once
// How the random draw is made, kept with the library in its logo.ini beside
// the colours, so that the Randomizer, the window and the command line agree:
//
//   [Randomize]
//   NoRepeats=1          each entry once before any comes again
//   [Left Out of Random]
//   Nature\Forest\=1     never drawn; keyed by the set's or group's key
//
// A key holds '%', '=', '[', ']', ';', '"' and control characters as %XX,
// and a leading space as %20, which the profile format would read otherwise.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/fs/FileSystem.h"

namespace vistrel {

struct DrawSettings {
    bool noRepeats = false;
    std::unordered_set<std::string> leftOut;  // keys in lower case

    bool isLeftOut(const std::string& key) const;
};

DrawSettings readDrawSettings(const fs::FileSystem& fs, const std::string& iniPath);

fs::Status setNoRepeats(fs::FileSystem& fs, const std::string& iniPath, bool on);
// Leaves the entry at key ("Name\" or "Group\Set\") out of the draw, or takes it back in.
fs::Status setLeftOut(fs::FileSystem& fs, const std::string& iniPath, const std::string& key, bool out);

// After a library command moved or deleted the folder at from: the mark of
// every folder at or below it that has gone follows it to the same place
// below to (a mark whose new folder is not there, or whose new key is
// empty, is dropped), or is dropped when there is no to. A folder still
// there keeps its mark. A mark that could not follow is told in problems.
void carryMarks(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& from,
                const std::optional<std::string>& to, std::vector<std::string>& problems);

}  // namespace vistrel
