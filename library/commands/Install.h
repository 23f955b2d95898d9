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

// The screen Set as Current takes for a slot of the set at key ("Name\" or
// "Group\Set\"): the set's own, else the Default set's (never for the
// Originals themselves), else the Originals'; "" when none of them has it.
std::string installSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key, int slot);

// Copies each slot's source over the installed screen, or deletes the
// installed screen where there is none. Every slot is tried.
InstallReport installSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

// The same with the Originals as the only source. The start-up screen's
// original counts only as a plain file; the other two may be hidden.
InstallReport restoreOriginals(fs::FileSystem& fs, const ProgramValues& values);

// Makes the installed screens plain, writable files, as the main window does
// when it shows them; a drive that refuses keeps them as they are.
void makeInstalledPlain(fs::FileSystem& fs, const ProgramValues& values);

// Whether the set folder at key holds any of the three screens, hidden or
// not, under any case of its name.
bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

}  // namespace vistrel
