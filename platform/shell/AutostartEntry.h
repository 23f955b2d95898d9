#pragma once
// The one desktop autostart entry that starts the Windows Startup folder's
// shortcuts at log-on: $XDG_CONFIG_HOME/autostart/vistrel-startup.desktop,
// which runs vistrel-logon.

#include <filesystem>
#include <string>

#include "platform/fs/Result.h"

namespace vistrel {

// The file name of our autostart entry.
inline constexpr const char* kAutostartEntry = "vistrel-startup.desktop";

// Where the desktop looks for autostart entries, and the runner they start.
struct LogonSetup {
    std::filesystem::path autostartFolder;  // $XDG_CONFIG_HOME/autostart
    std::filesystem::path runner;           // vistrel-logon, installed beside logo

    std::filesystem::path entry() const { return autostartFolder / kAutostartEntry; }
};

// The entry's text: runs the runner, named by absolute path and quoted as
// desktop entries require, so paths with spaces work everywhere. TryExec
// names it too: once the runner is gone (the package removed), the desktop
// skips the entry instead of failing at every log-on.
std::string autostartEntryText(const std::filesystem::path& runner);

// Writes the entry whole: an old one stays whole when the new one cannot be
// written. A runner whose path holds a line break or another control
// character is refused, since an entry's value cannot hold one.
fs::Status writeAutostartEntry(const LogonSetup& logon);

}  // namespace vistrel
