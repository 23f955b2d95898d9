#pragma once
// The randomize-at-log-on switch. Its only state is the Startup shortcut to
// Randomizer: on while the shortcut is there, off when it is gone.

#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/StartupShortcut.h"

namespace vistrel {

// WinDir + "start menu\programs\startup\Shufflewick.lnk".
std::string randomizeShortcut(const ProgramValues& values);

// Whether the shortcut is there as a plain file.
bool randomizeIsOn(const fs::FileSystem& fs, const ProgramValues& values);

// Makes the shortcut to LibraryRoot + "Randomizer.exe" and the autostart
// entry that runs the Startup folder at log-on.
std::optional<Failure> switchRandomizeOn(fs::FileSystem& fs, const LogonSetup& logon, const ProgramValues& values);

// Deletes the shortcut, if it is there.
std::optional<Failure> switchRandomizeOff(fs::FileSystem& fs, const ProgramValues& values);

}  // namespace vistrel
