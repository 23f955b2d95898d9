#pragma once
// Importing screen packs: archives, folders and pictures made into sets of
// the library. Every pack is listed and bounded first; then each set is made
// whole or not at all: under a temporary name beside where it goes, then
// renamed into place, so that a failure or a cancel leaves no half-made set.
// Nothing is written anywhere but inside the library root or the target group.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/ScreenSlots.h"
#include "library/import/PackEntries.h"
#include "platform/fs/FileSystem.h"

namespace vistrel::import {

struct MadeScreen {
    std::string bytes;
    bool converted = false;  // false: the file's own bytes
};

// A file's bytes as a screen Windows can show: as they are when Windows can
// show them, else converted; nullopt with the reason when no screen can be
// made of them. The front ends hand in one that converts pictures.
using ScreenMaker = std::function<std::optional<MadeScreen>(std::string bytes, std::string& error)>;

// The core's own: a file Windows can show, as it is; nothing converted.
std::optional<MadeScreen> keepShowableScreen(std::string bytes, std::string& error);

struct ImportedScreen {
    int slot = 0;
    std::string from;  // the file in its pack: "pack.zip: Sun/LOGO.SYS"
    bool converted = false;
};

struct ImportedSet {
    std::string name;  // as made in the library (or as it would be, in a dry run)
    std::string key;   // relative to the library root: "Name" or "Group\Name"
    std::vector<ImportedScreen> screens;
};

struct SkippedFile {
    std::string file;  // "pack.zip: readme.txt"
    std::string reason;
};

struct ImportReport {
    std::vector<ImportedSet> sets;
    std::vector<SkippedFile> skipped;
    // A pack refused or cut short by damage, a set that could not be made.
    std::vector<std::string> problems;
    bool cancelled = false;
};

struct ImportProgress {
    std::size_t done = 0, total = 0;  // screens
    std::string file;                 // the one at work
};

struct ImportRequest {
    std::vector<std::filesystem::path> paths;
    std::string groupKey;  // "" for the library root, else "Group\"
    bool dryRun = false;   // tell what would be made, and make nothing
    ImportLimits limits;
    ScreenMaker makeScreen = keepShowableScreen;
    // Told before each screen and once at the end; false cancels: the sets
    // made whole so far stay, nothing else is made.
    std::function<bool(const ImportProgress&)> progress;
};

ImportReport importPacks(fs::FileSystem& fs, const std::string& libraryRoot, const ImportRequest& request);

}  // namespace vistrel::import
