#include "platform/shell/AutostartEntry.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/fs/host/HostTempFile.h"

namespace vistrel {

namespace {

// A desktop-entry string value: its own escape doubles every backslash.
std::string stringValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// A quoted argument of an Exec key: inside double quotes, '"', '`', '$' and
// '\' take a backslash; '%' is doubled as field codes require. The whole value
// is then a desktop-entry string.
std::string quotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return stringValue(quoted);
}

}  // namespace

std::string autostartEntryText(const std::filesystem::path& runner) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vistrel start-up programs\n"
           "Comment=Starts the programs of Vistrel's Startup folder when you log on\n"
           "TryExec=" + stringValue(runner.string()) + "\n"
           "Exec=" + quotedExecArgument(runner.string()) + "\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

fs::Status writeAutostartEntry(const LogonSetup& logon) {
    auto failure = [&](fs::ErrorCode code, std::string reason) {
        return fs::Error{code, "write autostart entry", logon.entry().string(), std::move(reason)};
    };
    const std::string runner = logon.runner.string();
    if (std::any_of(runner.begin(), runner.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return failure(fs::ErrorCode::InvalidName, "the path of vistrel-logon holds a line break or another "
                                                   "control character, which an autostart entry cannot hold");
    std::error_code ec;
    std::filesystem::create_directories(logon.autostartFolder, ec);  // a failure shows in the write below
    if (int err = fs::writeWholeFile(logon.entry(), autostartEntryText(logon.runner)))
        return failure(fs::ErrorCode::IoError, std::strerror(err));
    return {};
}

}  // namespace vistrel
