#pragma once
// Shortcuts in the Windows Startup folder, and the one desktop autostart
// entry that starts them at log-on. A shortcut is a small profile-format file:
//
//   [Shortcut]
//   Target=C:\Vistrel\Randomizer.exe
//   Arguments=
//   WorkingDirectory=C:\Vistrel\ (the target's folder)
//
// No Qt here: the log-on runner reads the same files.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

struct ShellLink {
    std::string target;            // a Windows path
    std::string arguments;         // split on spaces when started; no shell
    std::string workingDirectory;  // a Windows path
};

std::string shellLinkText(const ShellLink& link);
std::optional<ShellLink> parseShellLink(const std::string& text);

// Where the desktop looks for autostart entries, and the runner they start.
struct LogonSetup {
    std::filesystem::path autostartFolder;  // $XDG_CONFIG_HOME/autostart
    std::filesystem::path runner;           // vistrel-logon, installed beside logo
};

// The file name of our autostart entry.
inline constexpr const char* kAutostartEntry = "vistrel-startup.desktop";

// The Windows Startup folder: Directory + "\Start Menu\Programs\StartUp".
std::string startupFolder(const fs::FileSystem& fs);

// Makes the shortcut title + ".lnk" in the Start menu's programs folder +
// folder ("\Startup"), starting target with arguments in the target's own
// folder, and makes sure the autostart entry that starts the Startup folder's
// shortcuts at log-on exists.
fs::Status fCreateShellLink(fs::FileSystem& fs, const LogonSetup& logon, const std::string& folder,
                            const std::string& title, const std::string& target, const std::string& arguments);

// The autostart entry's text: runs the runner, named by absolute path and
// quoted as desktop entries require, so paths with spaces work everywhere.
std::string autostartEntryText(const std::filesystem::path& runner);

}  // namespace vistrel
