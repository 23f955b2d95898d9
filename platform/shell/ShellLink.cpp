#include "platform/shell/ShellLink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/ProfileFormat.h"

namespace vistrel {

namespace {

// A quoted argument of an Exec key: inside double quotes, '"', '`', '$' and
// '\' take a backslash; '%' is doubled as field codes require. The whole value
// is then a desktop-entry string, whose own escape doubles every backslash.
std::string quotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::string folderOf(const std::string& windowsPath) {
    std::size_t slash = windowsPath.find_last_of('\\');
    return slash == std::string::npos ? std::string() : windowsPath.substr(0, slash + 1);
}

}  // namespace

std::string shellLinkText(const ShellLink& link) {
    std::string text = "[Shortcut]\n";
    text += "Target=" + link.target + "\n";
    text += "Arguments=" + link.arguments + "\n";
    text += "WorkingDirectory=" + link.workingDirectory + "\n";
    return text;
}

std::optional<ShellLink> parseShellLink(const std::string& text) {
    auto target = fs::profileValue(text, "Shortcut", "Target");
    if (!target || target->empty()) return std::nullopt;
    ShellLink link;
    link.target = *target;
    link.arguments = fs::profileValue(text, "Shortcut", "Arguments").value_or("");
    link.workingDirectory = fs::profileValue(text, "Shortcut", "WorkingDirectory").value_or(folderOf(*target));
    return link;
}

std::string startupFolder(const fs::FileSystem& fs) { return fs.windowsDirectory() + "\\Start Menu\\Programs\\StartUp"; }

std::string autostartEntryText(const std::filesystem::path& runner) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vistrel start-up programs\n"
           "Comment=Starts the programs of Vistrel's Startup folder when you log on\n"
           "Exec=" + quotedExecArgument(runner.string()) + "\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

namespace {

fs::Error entryError(const std::filesystem::path& entry, const std::string& reason) {
    return fs::Error{fs::ErrorCode::IoError, "write autostart entry", entry.string(), reason};
}

// Writes the autostart entry through a temporary file and a rename, so that
// an old entry stays whole when the new one cannot be written. The host's own
// words say why not.
fs::Status writeAutostartEntry(const LogonSetup& logon) {
    std::error_code ec;
    std::filesystem::create_directories(logon.autostartFolder, ec);  // a failure shows in the open below
    const std::filesystem::path entry = logon.autostartFolder / kAutostartEntry;
    const std::filesystem::path temporary = logon.autostartFolder / (std::string(kAutostartEntry) + ".new");
    const std::string text = autostartEntryText(logon.runner);

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return entryError(entry, std::strerror(errno));
    std::size_t written = 0;
    int failed = 0;
    while (written < text.size() && !failed) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR) failed = errno;
        if (n > 0) written += std::size_t(n);
    }
    if (::close(fd) != 0 && !failed) failed = errno;
    if (!failed && ::rename(temporary.c_str(), entry.c_str()) != 0) failed = errno;
    if (failed) {
        std::filesystem::remove(temporary, ec);
        return entryError(entry, std::strerror(failed));
    }
    return {};
}

}  // namespace

fs::Status fCreateShellLink(fs::FileSystem& fs, const LogonSetup& logon, const std::string& folder,
                            const std::string& title, const std::string& target, const std::string& arguments) {
    for (const std::string& text : {folder, title, target, arguments})
        if (text.find_first_of("\r\n") != std::string::npos)
            return fs::Error{fs::ErrorCode::InvalidName, "make shortcut", title, "a value holds a line break"};

    // The autostart entry comes first, so that a shortcut is never left that
    // nothing starts at log-on. One entry serves every shortcut; it is
    // rewritten each time so that it names the runner of the program that
    // made the shortcut.
    const std::filesystem::path entry = logon.autostartFolder / kAutostartEntry;
    std::error_code ec;
    const bool hadEntry = std::filesystem::exists(entry, ec);
    if (auto written = writeAutostartEntry(logon); !written) return written;

    const std::string programs = fs.windowsDirectory() + "\\Start Menu\\Programs";
    const std::string linkFolder = programs + folder;
    const std::string link = linkFolder + "\\" + title + ".lnk";
    // The Startup folder is usually a mount of its own, which no listing of
    // its Windows parent shows; making it tells whether it is there.
    fs::Status made = fs.makeFolder(linkFolder);
    if (!made && made.error().code == fs::ErrorCode::Exists) made = {};
    if (made) made = fs.writeFile(link, shellLinkText({target, arguments, folderOf(target)}));
    // Without its shortcut a new entry would start nothing: it goes again.
    if (!made && !hadEntry) std::filesystem::remove(entry, ec);
    return made;
}

}  // namespace vistrel
