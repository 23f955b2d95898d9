#pragma once
// At log-on: starts every shortcut of the Windows Startup folder with its
// working directory, as Windows does.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "platform/shell/FailureNotifier.h"
#include "platform/shell/ShellLink.h"

namespace vistrel {

struct StartCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;
};

// What starting a shortcut runs. A target called Randomizer.exe runs the
// Randomizer installed in programFolder, whatever file of that name its
// folder holds: the folder is a library, where a downloaded screen pack could
// put one. Any other target runs as named, unless it lies in the shortcut's
// working directory (other than /) or below it, which for the same reason is
// never run.
fs::Result<StartCommand> startCommand(const fs::FileSystem& fs, const ShellLink& link,
                                      const std::filesystem::path& programFolder);

// The shortcuts (*.lnk) of the Startup folder, as Windows paths.
std::vector<std::string> startupShortcuts(const fs::FileSystem& fs);

// Starts each shortcut of the Startup folder in its working directory, one
// after the other, each time waiting for the program itself (not for what it
// left running in the background). A program's error output is passed on to err; each
// shortcut that fails gets one line on err and a notification naming the
// failure. Returns how many failed.
int runStartupShortcuts(const fs::FileSystem& fs, const std::filesystem::path& programFolder, std::ostream& err,
                        FailureNotifier& notifier);

}  // namespace vistrel
