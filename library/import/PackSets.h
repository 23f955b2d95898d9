#pragma once
// Which sets a pack holds, from the names of its entries alone: every folder
// that holds one of the three screens (any letter case, ".sys" or a picture
// of a kind Vistrel reads, such as "LOGOW.GIF") is a set of those screens;
// screens at the top of the pack make one set named after the pack. Every
// other entry is skipped with its reason, and so is any name that would reach
// out of the pack (absolute, "..", a drive letter) or is a link.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/ScreenSlots.h"
#include "library/import/PackEntries.h"

namespace vistrel::import {

inline constexpr int kNoEntry = -1;

struct FoundSet {
    std::string name;    // the folder's own name, or the pack's; not yet a set name
    std::string folder;  // inside the pack, '/' between names; "" for the top
    std::array<int, kSlotCount> entries{kNoEntry, kNoEntry, kNoEntry};  // per slot, into the listing
};

struct SkippedEntry {
    std::string name;  // as the pack spells it
    std::string reason;
};

struct PackSets {
    std::vector<FoundSet> sets;  // in the order their first screen is listed
    std::vector<SkippedEntry> skipped;
};

// Whether a file's extension is ".sys" or a picture's that Vistrel reads.
bool screenExtension(std::string_view fileName);

// The slot a file name stands for ("LOGOW.GIF" is 1), or -1.
int screenSlotOf(std::string_view fileName);

// packName names the set of the screens at the top: the archive's or the
// folder's name, without its extensions.
PackSets findSets(const std::vector<PackEntry>& entries, std::string_view packName, const ImportLimits& limits);

// A single picture: the set named after it, holding it as its start-up
// screen, or in the slot its name gives ("logow.bmp").
PackSets pictureSet(std::string_view fileName);

// "Sunsets.tar.gz" -> "Sunsets", "logo.bmp" -> "logo".
std::string withoutExtensions(std::string_view fileName);

}  // namespace vistrel::import
