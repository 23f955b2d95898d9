#include "platform/shell/StartupShortcut.h"

#include <system_error>

namespace vistrel {

std::string startupFolder(const fs::FileSystem& fs) { return fs.windowsDirectory() + "\\Start Menu\\Programs\\StartUp"; }

fs::Status fCreateShellLink(fs::FileSystem& fs, const LogonSetup& logon, const std::string& folder,
                            const std::string& title, const std::string& target, const std::string& arguments) {
    for (const std::string& text : {folder, title, target, arguments})
        if (text.find_first_of("\r\n") != std::string::npos)
            return fs::Error{fs::ErrorCode::InvalidName, "make shortcut", title, "a value holds a line break"};

    // The autostart entry comes first, so that a shortcut is never left that
    // nothing starts at log-on. One entry serves every shortcut; it is
    // rewritten each time so that it names the runner of the program that
    // made the shortcut.
    std::error_code ec;
    const bool hadEntry = std::filesystem::exists(logon.entry(), ec);
    if (auto written = writeAutostartEntry(logon); !written) return written;

    const std::string programs = fs.windowsDirectory() + "\\Start Menu\\Programs";
    const std::string linkFolder = programs + folder;
    const std::string link = linkFolder + "\\" + title + ".lnk";
    // The Startup folder is usually a mount of its own, which no listing of
    // its Windows parent shows; making it tells whether it is there.
    fs::Status made = fs.makeFolder(linkFolder);
    if (!made && made.error().code == fs::ErrorCode::Exists) made = {};
    if (made) made = fs.writeFile(link, shellLinkText(shellLinkTo(target, arguments)));
    // Without its shortcut a new entry would start nothing: it goes again.
    if (!made && !hadEntry) std::filesystem::remove(logon.entry(), ec);
    return made;
}

}  // namespace vistrel
