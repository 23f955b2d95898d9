#include "platform/fs/ShownFile.h"

#include "platform/fs/ShownText.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {

namespace {

// The mount that serves path: the longest prefix on its drive, with the
// number of names in that prefix (0 for a drive root); nullptr when none does.
const Mount* mountOf(const MountTable& table, const WinPath& path, std::size_t& bestParts) {
    const Mount* best = nullptr;
    for (const Mount& mount : table.mounts) {
        std::string reason;
        const auto prefix = parseWinPath(mount.prefix, reason);
        if (!prefix || prefix->drive != path.drive || prefix->parts.size() > path.parts.size()) continue;
        if (best && prefix->parts.size() < bestParts) continue;
        bool within = true;
        for (std::size_t i = 0; within && i < prefix->parts.size(); ++i) within = sameName(prefix->parts[i], path.parts[i]);
        if (!within) continue;
        best = &mount;
        bestParts = prefix->parts.size();
    }
    return best;
}

}  // namespace

std::string knownPath(const FileSystem& fs, std::string_view windowsPath) {
    std::string reason;
    const auto path = parseWinPath(windowsPath, reason);
    if (!path || path->anchor != WinPath::Anchor::Absolute) return singleBackslashes(windowsPath);
    std::size_t prefixParts = 0;
    const Mount* mount = mountOf(fs.mounts(), *path, prefixParts);
    const bool windowsDrive = mount && path->drive == 'C' && prefixParts == 0;
    // A disk image has no Linux path for what it holds.
    if (!mount || windowsDrive || mount->image) return singleBackslashes(windowsPath);
    // Names as stored on disk; past what is there, as given.
    if (const Result<std::filesystem::path> host = fs.hostPath(std::string(windowsPath))) return host->string();
    std::filesystem::path host = mount->host;
    for (std::size_t i = prefixParts; i < path->parts.size(); ++i) host /= path->parts[i];
    return host.string();
}

std::string shownFile(const FileSystem& fs, std::string_view windowsPath) {
    return escapedText(knownPath(fs, windowsPath));
}

}  // namespace vistrel::fs
