#pragma once
// Which file a screen comes from: a set's own, else the Default set's, else
// the Originals'. Set as Current, the preview of a set, Restore originals and
// the Randomizer each ask in a way of their own; the ways stand here side by
// side, so that they differ only where they are meant to.

#include <array>
#include <string>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// LibraryRoot + "Originals\" or "Default\" + the slot's file name.
std::string originalScreen(const ProgramValues& values, int slot);
std::string defaultScreen(const ProgramValues& values, int slot);

// Set as Current, for the set at key ("Name\" or "Group\Set\"): its own
// screen (a plain listing, any case of the name), else the Default set's
// (never for the Originals themselves), else the Originals', each found by a
// plain listing; "" when none has it and the installed screen is to go.
std::string installSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key, int slot);

// Restore originals: the Originals' screen, the start-up screen's as a plain
// file only, the other two hidden too; "" when there is none.
std::string restoreSource(const fs::FileSystem& fs, const ProgramValues& values, int slot);

// The Randomizer, for the chosen folder ("" when the library holds no entry):
// its screen when a plain listing finds it, else "default\" + the file name
// when an entry named "default" is in the library, else "originals\" + the
// file name. Neither fall-back file is looked up first: a missing one makes
// the copy fail, which ends the run.
std::string randomSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& chosenFolder,
                         int slot);

// What the upper previews show when the set at key is clicked.
struct SetPreview {
    // Whether any of the set's screens is there under its exact lower-case
    // name (hidden too). When none is, nothing is shown and nothing changed.
    bool shown = false;
    std::array<std::string, kSlotCount> screens;  // the file each preview shows; "" for none
};

// The preview of the set at key, with what previewing does on disk: the file
// shown and the slot's installed screen are made plain, writable files
// (nothing is changed through a link, and a drive that refuses keeps them as
// they are). A slot shows the set's own screen when it has it under its
// exact name, and otherwise the Default or Originals screen, with the
// Default set used only when its folder is there and never for the
// Originals. Where a file stays hidden (a write-protected drive, a link), the
// preview shows what Set as Current will install instead of it.
SetPreview previewSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

}  // namespace vistrel
