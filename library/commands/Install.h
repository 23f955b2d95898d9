#pragma once
// Set as Current and Restore originals: the installed screens made, slot by
// slot, the screens of a set with its fall-backs, or those of the Originals.

#include <array>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// What one slot's installed screen became.
struct SlotInstall {
    std::string source;              // the screen copied over it; "" when it was to be removed
    std::optional<Failure> failure;  // the copy or delete the file system refused
};
using InstallReport = std::array<SlotInstall, kSlotCount>;

// Copies each slot's source (installSource) over the installed screen, or
// deletes the installed screen where there is none. Every slot is tried; an
// installed system screen that the Originals hold no copy of is neither
// replaced nor deleted, and its slot fails.
InstallReport installSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

// The same with the Originals as the only source (restoreSource).
InstallReport restoreOriginals(fs::FileSystem& fs, const ProgramValues& values);

// Whether the set folder at key holds any of the three screens, hidden or
// not, under any case of its name.
bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

}  // namespace vistrel
