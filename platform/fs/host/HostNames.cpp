/*
 * Finds host files by Windows-style names while reading as few directories as it can. Directory
 * reads go through scan, whose visitor answers true to go on and false to stop, and which adds to
 * the one shared counter. resolveBelow and the wildcard-free branch of forEachMatch first try
 * lstat on the spelling given and treat ENOENT as the sign that another spelling may exist;
 * findStoredName and wildcard patterns scan at once. Errors come back as errno values, not
 * exceptions of their own.
 */
#include "platform/fs/host/HostNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <memory>

#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

std::atomic<std::size_t> scans{0};

// File-system types that <linux/magic.h> does not name everywhere.
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kNtfs3Magic = 0x7366746E;
constexpr unsigned long kNtfsMagic = 0x5346544E;

// Calls visit for each entry but "." and ".." and names that no Windows path can spell.
template <class Visit>
int scan(const stdfs::path& folder, Visit visit) {
    DirHandle dir(::opendir(folder.c_str()));
    if (!dir) return errno;
    // Counted only once the folder has opened, so a failed opendir does not show up as a scan.
    ++scans;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (isDotOrDotDot(entry->d_name)) continue;
        // The view points into the entry readdir returned, which the next readdir may overwrite,
        // so a visitor that keeps the name must copy it.
        std::string_view name(entry->d_name);
        if (name.find('\\') != std::string_view::npos) continue;
        if (!visit(name, entry->d_type)) break;
    }
    return 0;
}

}  // namespace

bool caseInsensitiveFolder(const stdfs::path& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case kExfatMagic:
    case kNtfs3Magic:
    case kNtfsMagic: return true;
    case EXT4_SUPER_MAGIC: {
        // ext4 folds case folder by folder, where the casefold flag is set.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        // A file system that refuses the ioctl counts as case-sensitive.
        const bool folded = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
        ::close(fd);
        return folded;
    }
    default: return false;
    }
}

std::optional<std::string> findStoredName(const stdfs::path& folder, std::string_view name) {
    std::optional<std::string> found;
    // The result of scan is dropped: a folder that cannot be opened gives nothing, just like one
    // without the name.
    scan(folder, [&](std::string_view stored, unsigned char) {
        if (!sameName(windowsName(stored), name)) return true;
        found = std::string(stored);
        return false;
    });
    return found;
}

int resolveBelow(const stdfs::path& base, const std::vector<std::string>& parts, bool lastMayBeMissing,
                 stdfs::path& out) {
    struct stat st;
    stdfs::path exact = base;
    for (const std::string& part : parts) exact /= part;
    // The common case: every name spelled as stored costs one lstat in all.
    if (::lstat(exact.c_str(), &st) == 0) {
        out = std::move(exact);
        return 0;
    }
    // Only ENOENT can be cured by another spelling; other errors, such as EACCES, end the lookup.
    // On each error return, out is left as it was.
    if (errno != ENOENT) return errno;
    if (parts.empty()) return ENOENT;

    // Walks down one part at a time, scanning only where the spelling misses. With "Games/SAVE"
    // asked for and "games/SAVE" stored, "Games" misses and is scanned for, then "games/SAVE" is
    // found by lstat alone.
    stdfs::path current = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        stdfs::path candidate = current / parts[i];
        if (::lstat(candidate.c_str(), &st) == 0) {
            current = std::move(candidate);
            continue;
        }
        if (errno != ENOENT) return errno;
        if (auto stored = findStoredName(current, parts[i])) {
            current /= *stored;
        } else if (i + 1 == parts.size() && lastMayBeMissing) {
            current = std::move(candidate);
        } else {
            return ENOENT;
        }
    }
    out = std::move(current);
    return 0;
}

int forEachMatch(const stdfs::path& folder, std::string_view pattern,
                 const std::function<bool(const std::string&, unsigned char)>& visit) {
    if (!hasWildcards(pattern)) {
        struct stat st;
        if (::lstat((folder / pattern).c_str(), &st) == 0) {
            // What the lstat saw spares the caller a stat; a link is still followed there.
            const unsigned char type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            // A case-insensitive file system finds the name in any letters:
            // the listing still gives it as stored.
            std::optional<std::string> stored;
            if (caseInsensitiveFolder(folder)) stored = findStoredName(folder, pattern);
            // With a single entry to report, the visitor's answer does not matter. Should the scan
            // find nothing, the spelling asked for is passed on.
            visit(stored.value_or(std::string(pattern)), type);
            return 0;
        }
        if (errno != ENOENT) return errno;
        // Unlike the lstat hit above, this can visit several entries: "readme" finds both "README"
        // and "Readme" if a case-sensitive folder holds them.
        return scan(folder, [&](std::string_view name, unsigned char type) {
            return !sameName(windowsName(name), pattern) || visit(std::string(name), type);
        });
    }
    return scan(folder, [&](std::string_view name, unsigned char type) {
        return !matchesPattern(pattern, name) || visit(std::string(name), type);
    });
}

std::vector<std::string> hostParts(const stdfs::path& absolute) {
    std::vector<std::string> parts;
    const std::string& text = absolute.native();
    std::size_t pos = 0;
    // Running up to and including size() lets the last part end without a slash; "/a/./b/../c/"
    // gives {"a", "c"}, and a ".." at the root is dropped.
    while (pos <= text.size()) {
        std::size_t stop = text.find('/', pos);
        if (stop == std::string::npos) stop = text.size();
        std::string part = text.substr(pos, stop - pos);
        pos = stop + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

stdfs::path joinHostParts(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += "/" + part;
    return text.empty() ? stdfs::path("/") : stdfs::path(text);
}

std::size_t folderScanCount() { return scans; }

stdfs::path hostWorkingDirectory() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    // getcwd ends the path with a NUL, so find succeeds and the unused rest of the buffer is cut
    // off.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

}  // namespace vistrel::fs
