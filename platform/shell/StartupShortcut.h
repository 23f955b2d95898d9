#pragma once
// The shortcut function: a shortcut in the Windows Startup folder, and the
// autostart entry that starts that folder's shortcuts at log-on.

#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/shell/AutostartEntry.h"
#include "platform/shell/ShellLink.h"

namespace vistrel {

// The Windows Startup folder: Directory + "\Start Menu\Programs\StartUp".
std::string startupFolder(const fs::FileSystem& fs);

// Makes the shortcut title + ".lnk" in the Start menu's programs folder +
// folder ("\Startup"), starting target with arguments in the target's own
// folder, and makes sure the autostart entry that starts the Startup folder's
// shortcuts at log-on exists.
fs::Status fCreateShellLink(fs::FileSystem& fs, const LogonSetup& logon, const std::string& folder,
                            const std::string& title, const std::string& target, const std::string& arguments);

}  // namespace vistrel
