#include "platform/fs/Mounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/fs/host/HostRead.h"
#include "platform/fs/ProfileFormat.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

stdfs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// XDG says a relative value is invalid and is to be ignored.
stdfs::path xdgFolder(const char* variable, const char* fallbackBelowHome) {
    if (const char* value = std::getenv(variable); value && *value && stdfs::path(value).is_absolute()) return value;
    return homeFolder() / fallbackBelowHome;
}

// "C:\x\" and "c:\X" both become "C:\x"; nullopt unless it names a drive from its root.
std::optional<WinPath> absolutePrefix(std::string_view text) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed || parsed->anchor != WinPath::Anchor::Absolute) return std::nullopt;
    return parsed;
}

bool hasPrefix(const MountTable& table, const std::string& prefix) {
    for (const Mount& m : table.mounts)
        if (sameName(m.prefix, prefix)) return true;
    return false;
}

}  // namespace

// "image:/path/disk.img" or "image:/path/disk.img#2": the image and the
// partition number (0 for the boot partition). A trailing "#" says "no
// partition number": "image:/path/disk#3#" is the file disk#3.
std::optional<std::pair<stdfs::path, int>> imageMountValue(std::string_view value) {
    constexpr std::string_view scheme = "image:";
    if (value.size() < scheme.size() || !sameName(value.substr(0, scheme.size()), scheme)) return std::nullopt;
    value.remove_prefix(scheme.size());
    int partition = 0;
    if (value.ends_with('#')) {
        value.remove_suffix(1);
    } else if (std::size_t hash = value.rfind('#'); hash != std::string_view::npos) {
        std::string_view digits = value.substr(hash + 1);
        if (!digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string_view::npos) {
            partition = std::stoi(std::string(digits));
            value = value.substr(0, hash);
        }
    }
    return std::pair{stdfs::path(value), partition};
}

Environment Environment::fromProcess() {
    return {xdgFolder("XDG_CONFIG_HOME", ".config"), xdgFolder("XDG_DATA_HOME", ".local/share"),
            xdgFolder("XDG_STATE_HOME", ".local/state")};
}

MountTable loadMounts(const Environment& env) {
    const stdfs::path ini = env.configHome / "vistrel" / "drives.ini";
    const std::string text = readSettingsFile(ini);

    MountTable table;
    table.checkedWrites = env.stateHome / "vistrel" / "images";
    if (auto directory = profileValue(text, "Windows", "Directory")) {
        if (auto parsed = absolutePrefix(*directory)) table.windowsDirectory = joinWinPath(parsed->drive, parsed->parts);
    }
    for (const auto& [key, value] : profileSection(text, "Mounts")) {
        auto parsed = absolutePrefix(key);
        if (!parsed || value.empty()) continue;
        std::string prefix = joinWinPath(parsed->drive, parsed->parts);
        if (hasPrefix(table, prefix)) continue;  // the first line for a prefix wins
        Mount mount{prefix, value};
        if (auto image = imageMountValue(value)) mount = {prefix, image->first, true, image->second};
        stdfs::path& host = mount.host;
        if (host.empty()) continue;
        if (host.is_relative()) host = ini.parent_path() / host;
        host = host.lexically_normal();
        if (!host.has_filename() && host != host.root_path()) host = host.parent_path();  // "/x/" -> "/x"
        table.mounts.push_back(std::move(mount));
    }

    // Defaults for what the file leaves out; the Startup folder is ours so a
    // shortcut never lands on a real Windows drive.
    auto add = [&table](std::string prefix, stdfs::path host) {
        if (!hasPrefix(table, prefix)) table.mounts.push_back({std::move(prefix), std::move(host)});
    };
    add("C:\\", env.dataHome / "vistrel" / "drive_c");
    add("Z:\\", "/");
    add(startupFolder(table), env.configHome / "vistrel" / "startup");
    return table;
}

std::string startupFolder(const MountTable& table) {
    std::string reason;
    auto parsed = parseWinPath(table.windowsDirectory, reason);
    if (!parsed || parsed->anchor != WinPath::Anchor::Absolute) parsed = parseWinPath("C:\\WINDOWS", reason);
    for (const char* part : {"Start Menu", "Programs", "StartUp"}) parsed->parts.emplace_back(part);
    return joinWinPath(parsed->drive, parsed->parts);
}

}  // namespace vistrel::fs
