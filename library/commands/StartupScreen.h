#pragma once
// Windows' own switch for its start-up screen: [Options] Logo= of drive C:'s
// MSDOS.SYS. With Logo=0 Windows shows no logo.sys, whatever is installed.
// A change goes through the one install step, as every change to what
// Windows shows does: the drive checked first, the former MSDOS.SYS kept in
// the history (an undo puts it back byte for byte, with its attributes),
// then the file written whole, with everything else in it kept.

#include <filesystem>
#include <optional>

#include "library/ProgramValues.h"
#include "library/commands/Failure.h"
#include "library/commands/InstallStep.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

struct StartupScreenSetting {
    bool off = false;  // Logo=0
    // Why drive C: holds no such switch (no MSDOS.SYS of Windows 95, 98 or
    // ME), or why it could not be read; off means nothing then.
    std::optional<Failure> none;
};

// The switch as drive C:'s MSDOS.SYS holds it now.
StartupScreenSetting startupScreenSetting(const fs::FileSystem& fs, const ProgramValues& values);

// Turns Windows' start-up screen on or off on drive C:. ask gives who asks
// ("vistrel startup-screen", "Windows Drive"); the rest is filled here. The
// history records it with the note "Start-up screen turned on" or "... off".
// One already as asked is refused, and nothing is written.
InstallDone setStartupScreen(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                             InstallAsk ask, bool on);

}  // namespace vistrel
