/*
 * Finds symbolic links at a library path or at the folder just above it, and words the message for
 * one left alone. Trailing backslashes are dropped first, so that the link itself is examined and
 * not what it leads to.
 */
#include "library/Links.h"

#include <filesystem>
#include <system_error>

namespace vistrel {

namespace {

// "C:\Sets\" becomes "C:\Sets", but "C:\" keeps its backslash, as it names the root.
std::string withoutTrailingBackslashes(std::string path) {
    while (path.size() > 1 && path.back() == '\\' && path[path.size() - 2] != ':') path.pop_back();
    return path;
}

}  // namespace

bool isLink(const fs::FileSystem& fs, const std::string& path) {
    auto host = fs.hostPath(withoutTrailingBackslashes(path));
    std::error_code ec;
    // A path without a host path, or one that cannot be examined, counts as no link.
    return host && std::filesystem::is_symlink(*host, ec);
}

std::string linkOnTheWay(const fs::FileSystem& fs, const std::string& path) {
    const std::string entry = withoutTrailingBackslashes(path);
    if (isLink(fs, entry)) return entry;
    const std::size_t slash = entry.find_last_of('\\');
    if (slash == std::string::npos || slash == 0) return "";
    const std::string folder = entry.substr(0, slash);
    return isLink(fs, folder) ? folder : "";
}

std::string linkLeftAlone(const fs::FileSystem& fs, const std::string& path) {
    const std::string entry = withoutTrailingBackslashes(path);
    std::string target;
    if (auto host = fs.hostPath(entry)) {
        std::error_code ec;
        target = std::filesystem::read_symlink(*host, ec).string();
    }
    return entry + " is a link" + (target.empty() ? std::string() : " to " + target) +
           "; Vistrel changes nothing through links, so it was left as it is.";
}

}  // namespace vistrel
