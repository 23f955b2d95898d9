#include "platform/shell/ShellLink.h"

#include <fstream>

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

fs::Status fCreateShellLink(fs::FileSystem& fs, const LogonSetup& logon, const std::string& folder,
                            const std::string& title, const std::string& target, const std::string& arguments) {
    for (const std::string& text : {folder, title, target, arguments})
        if (text.find_first_of("\r\n") != std::string::npos)
            return fs::Error{fs::ErrorCode::InvalidName, "make shortcut", title, "a value holds a line break"};

    const std::string programs = fs.windowsDirectory() + "\\Start Menu\\Programs";
    const std::string linkFolder = programs + folder;
    // The Startup folder is usually a mount of its own, which no listing of
    // its Windows parent shows; making it tells whether it is there.
    if (auto made = fs.makeFolder(linkFolder); !made && made.error().code != fs::ErrorCode::Exists) return made;
    const std::string link = linkFolder + "\\" + title + ".lnk";
    if (auto written = fs.writeFile(link, shellLinkText({target, arguments, folderOf(target)})); !written)
        return written;

    // One autostart entry serves every shortcut; rewritten each time so that
    // it names the runner of the program that made the shortcut.
    std::error_code ec;
    std::filesystem::create_directories(logon.autostartFolder, ec);
    const std::filesystem::path entry = logon.autostartFolder / kAutostartEntry;
    const std::filesystem::path temporary = logon.autostartFolder / (std::string(kAutostartEntry) + ".new");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << autostartEntryText(logon.runner);
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return fs::Error{fs::ErrorCode::IoError, "write autostart entry", entry.string(), "cannot write the file"};
        }
    }
    std::filesystem::rename(temporary, entry, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return fs::Error{fs::ErrorCode::IoError, "write autostart entry", entry.string(), ec.message()};
    }
    return {};
}

}  // namespace vistrel
