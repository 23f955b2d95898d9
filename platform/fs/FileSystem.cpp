#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <utility>

#include "platform/fs/DosAttributes.h"
#include "platform/fs/HostNames.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// One table from host errors to ours, as Wine keeps one.
ErrorCode codeFor(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorCode::AccessDenied;
    case EEXIST: return ErrorCode::Exists;
    case ENOTEMPTY: return ErrorCode::NotEmpty;
    case ENOSPC:
    case EDQUOT: return ErrorCode::NoSpace;
    case ENAMETOOLONG:
    case EINVAL: return ErrorCode::InvalidName;
    default: return ErrorCode::IoError;
    }
}

Error hostError(int err, const char* operation, const std::string& path) {
    return Error{codeFor(err), operation, path, std::strerror(err)};
}

Error ownError(ErrorCode code, const char* operation, const std::string& path, std::string reason) {
    return Error{code, operation, path, std::move(reason)};
}

bool readOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// stat, or lstat for a symbolic link that leads nowhere.
int statEntry(const char* path, struct stat& st) {
    if (::stat(path, &st) == 0) return 0;
    int err = errno;
    if (err == ENOENT && ::lstat(path, &st) == 0) return 0;
    return err;
}

Attributes attributesOf(const char* path, const struct stat& st) {
    unsigned bits = readDosAttrib(path);
    Attributes a;
    a.folder = S_ISDIR(st.st_mode);
    a.readOnly = readOnlyMode(st.st_mode);
    a.hidden = bits & kDosHidden;
    a.system = bits & kDosSystem;
    a.archive = bits & kDosArchive;
    return a;
}

bool passes(Filter filter, bool folder, bool hidden, bool system) {
    if (system) return false;
    if (folder) return filter == Filter::Folders && !hidden;
    return !hidden || filter == Filter::Hidden;
}

// A Windows prefix as mounts hold it, taken apart again.
struct Prefix {
    char drive = 0;
    std::vector<std::string> parts;
};

std::optional<Prefix> parsePrefix(const std::string& text) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed || parsed->anchor != WinPath::Anchor::Absolute) return std::nullopt;
    return Prefix{parsed->drive, std::move(parsed->parts)};
}

bool startsWith(const std::vector<std::string>& whole, const std::vector<std::string>& prefix) {
    if (prefix.size() > whole.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (whole[i] != prefix[i]) return false;
    return true;
}

// The Windows text of a host path through the mounts; "" when none covers it.
std::string windowsPathOf(const MountTable& table, const stdfs::path& host) {
    stdfs::path absolute = host.is_absolute() ? host : hostWorkingDirectory() / host;
    std::vector<std::vector<std::string>> hostForms{hostParts(absolute)};
    std::error_code ec;
    if (stdfs::path real = stdfs::weakly_canonical(absolute, ec); !ec) hostForms.push_back(hostParts(real));

    // The mount whose host folder is the longest prefix (fewest names left over)
    // wins; a symbolic link in either path is tried both ways.
    const Mount* best = nullptr;
    std::vector<std::string> bestRest;
    std::size_t bestLeft = SIZE_MAX;
    for (const Mount& mount : table.mounts) {
        std::vector<std::vector<std::string>> mountForms{hostParts(mount.host)};
        if (stdfs::path real = stdfs::canonical(mount.host, ec); !ec) mountForms.push_back(hostParts(real));
        for (const auto& h : hostForms) {
            for (const auto& m : mountForms) {
                if (!startsWith(h, m) || h.size() - m.size() >= bestLeft) continue;
                best = &mount;
                bestLeft = h.size() - m.size();
                bestRest.assign(h.begin() + std::ptrdiff_t(m.size()), h.end());
            }
        }
    }
    if (!best) return "";
    auto prefix = parsePrefix(best->prefix);
    if (!prefix) return "";
    for (std::string& part : bestRest) {
        if (part.find('\\') != std::string::npos) return "";  // no Windows path can spell it
        prefix->parts.push_back(std::move(part));
    }
    return joinWinPath(prefix->drive, prefix->parts);
}

// Where a Windows path lies on the host: a folder to start from and the
// names below it, still to be looked up without regard to case.
struct Located {
    stdfs::path base;
    std::vector<std::string> parts;
    // base is a drive root ("C:\"); nullopt: base is the working directory, not yet asked
    std::optional<bool> baseIsDriveRoot;
    std::string baseName;  // the Windows name of a mounted folder that is not a drive root
};

Result<Located> locateAbsolute(const MountTable& table, char drive, std::vector<std::string> parts,
                               const char* operation, const std::string& text) {
    const Mount* best = nullptr;
    std::optional<Prefix> bestPrefix;
    for (const Mount& mount : table.mounts) {
        auto prefix = parsePrefix(mount.prefix);
        if (!prefix || prefix->drive != drive || prefix->parts.size() > parts.size()) continue;
        if (bestPrefix && prefix->parts.size() <= bestPrefix->parts.size()) continue;
        bool match = true;
        for (std::size_t i = 0; match && i < prefix->parts.size(); ++i) match = sameName(prefix->parts[i], parts[i]);
        if (!match) continue;
        best = &mount;
        bestPrefix = std::move(prefix);
    }
    if (!best)
        return ownError(ErrorCode::NotMapped, operation, text, std::string("no folder is mapped to drive ") + drive + ":");
    Located located;
    located.base = best->host;
    located.parts.assign(parts.begin() + std::ptrdiff_t(bestPrefix->parts.size()), parts.end());
    located.baseIsDriveRoot = bestPrefix->parts.empty();
    if (!bestPrefix->parts.empty()) located.baseName = bestPrefix->parts.back();
    return located;
}

// The current directory's Windows path taken apart, for paths that lean on it.
std::optional<Prefix> currentWindowsFolder(const MountTable& table) {
    return parsePrefix(windowsPathOf(table, hostWorkingDirectory()));
}

Result<Located> locate(const MountTable& table, const WinPath& path, const char* operation,
                       const std::string& text) {
    using A = WinPath::Anchor;
    if (path.anchor == A::Absolute) return locateAbsolute(table, path.drive, path.parts, operation, text);

    if (path.anchor == A::Relative && path.ups == 0) {
        // Straight from the host's working directory, which need not be mapped.
        stdfs::path cwd = hostWorkingDirectory();
        if (cwd.empty()) return hostError(errno, operation, text);
        return Located{cwd, path.parts, std::nullopt, ""};
    }

    auto current = currentWindowsFolder(table);
    if (path.anchor == A::Relative && !current) {
        // ".." from a working directory no mount covers: climb on the host.
        std::vector<std::string> parts = hostParts(hostWorkingDirectory());
        for (std::size_t i = 0; i < path.ups && !parts.empty(); ++i) parts.pop_back();
        return Located{joinHostParts(parts), path.parts, std::nullopt, ""};
    }
    if (!current)
        return ownError(ErrorCode::NotMapped, operation, text, "the current directory is on no mapped drive");
    if (path.anchor == A::CurrentDrive) return locateAbsolute(table, current->drive, path.parts, operation, text);
    if (path.anchor == A::DriveRelative && path.drive != current->drive)
        return locateAbsolute(table, path.drive, path.parts, operation, text);

    std::vector<std::string> parts = std::move(current->parts);
    for (std::size_t i = 0; i < path.ups && !parts.empty(); ++i) parts.pop_back();
    parts.insert(parts.end(), path.parts.begin(), path.parts.end());
    return locateAbsolute(table, current->drive, std::move(parts), operation, text);
}

bool isDriveRootHost(const MountTable& table, const stdfs::path& host) {
    std::vector<std::string> h = hostParts(host);
    for (const Mount& mount : table.mounts) {
        auto prefix = parsePrefix(mount.prefix);
        if (!prefix || !prefix->parts.empty()) continue;
        std::error_code ec;
        stdfs::path real = stdfs::canonical(mount.host, ec);
        if (hostParts(mount.host) == h || (!ec && hostParts(real) == h)) return true;
    }
    return false;
}

// A parsed, located and looked-up path, or the error that stopped it.
struct Resolved {
    stdfs::path host;
    Located located;
};

Result<Resolved> resolve(const MountTable& table, const std::string& text, const char* operation,
                         bool lastMayBeMissing) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed) return ownError(ErrorCode::InvalidName, operation, text, reason);
    auto located = locate(table, *parsed, operation, text);
    if (!located) return located.error();
    Resolved resolved{{}, std::move(located.value())};
    if (int err = resolveBelow(resolved.located.base, resolved.located.parts, lastMayBeMissing, resolved.host))
        return hostError(err, operation, text);
    return resolved;
}

// A copy cut short by a kill or a power cut leaves its unfinished file under
// its temporary name. One that has not been written to for this long belongs
// to no copy at work any more; the next copy into its folder clears it away.
constexpr std::time_t kStaleTemporarySeconds = 10 * 60;

bool temporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".vistrel-", suffix = ".tmp";
    if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    return name.substr(prefix.size(), 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void clearStaleTemporaries(const stdfs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!temporaryName(entry->d_name)) continue;
        const stdfs::path file = folder / entry->d_name;
        struct stat st;
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleTemporarySeconds)
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

// A temporary file beside a target, removed again unless it was renamed over it.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { discard(); }

    // 0 or errno. Made with mode 0666 so the umask gives it normal permissions.
    int create(const stdfs::path& folder) {
        clearStaleTemporaries(folder);
        static std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[40];
            std::snprintf(name, sizeof name, ".vistrel-%016llx.tmp", static_cast<unsigned long long>(random()));
            stdfs::path candidate = folder / name;
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(candidate);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    int fd() const { return fd_; }
    const stdfs::path& path() const { return path_; }

    // Writes everything; 0 or errno.
    int write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += n;
            size -= std::size_t(n);
        }
        return 0;
    }

    // Flushes, closes and renames over target; 0 or errno. The folder is
    // synced too, so the new name survives a crash.
    int commit(const stdfs::path& target) {
        if (::fsync(fd_) != 0) return errno;
        int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) return errno;
        if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
        path_.clear();
        if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return 0;
    }

private:
    void discard() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

    int fd_ = -1;
    stdfs::path path_;
};

// What an existing file is to be replaced as: refuses folders and read-only
// files as Windows does (our own test: root ignores the mode bits), and
// follows a symbolic link so that the file it names is the one replaced.
struct ReplaceTarget {
    stdfs::path host;
    std::optional<struct stat> old;
};

Result<ReplaceTarget> replaceTarget(const MountTable& table, const std::string& text, const char* operation) {
    auto resolved = resolve(table, text, operation, true);
    if (!resolved) return resolved.error();
    ReplaceTarget target{resolved->host, std::nullopt};
    struct stat st;
    if (::lstat(target.host.c_str(), &st) != 0) {
        if (errno == ENOENT) return target;
        return hostError(errno, operation, text);
    }
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        if (stdfs::path real = stdfs::canonical(target.host, ec); !ec) target.host = real;
        if (::stat(target.host.c_str(), &st) != 0) return target;  // a link to nothing: replace the link
    }
    if (S_ISDIR(st.st_mode)) return ownError(ErrorCode::AccessDenied, operation, text, "it is a folder");
    if (readOnlyMode(st.st_mode)) return ownError(ErrorCode::AccessDenied, operation, text, "the file is read-only");
    target.old = st;
    return target;
}

Status checkFolder(const char* operation, const std::string& text, const stdfs::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return hostError(errno, operation, text);
    if (S_ISDIR(st.st_mode)) return ownError(ErrorCode::AccessDenied, operation, text, "it is a folder");
    return {};
}

// The parts of a listing: which folder, which names in it.
struct ListingPlan {
    stdfs::path folder;
    std::string pattern;
    bool dotEntries = false;  // "." and ".." may be listed
    std::string mountedName;  // the path names a mounted folder itself: this entry only
    stdfs::path mountedHost;
};

std::optional<ListingPlan> planListing(const MountTable& table, const std::string& text) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed) return std::nullopt;
    auto located = locate(table, *parsed, "list", text);
    if (!located) return std::nullopt;
    Located& where = located.value();

    const bool wholeFolder = parsed->trailingSeparator || (parsed->parts.empty() && parsed->ups == 0);
    ListingPlan plan;
    std::vector<std::string> folderParts = where.parts;
    if (wholeFolder) {
        plan.pattern = "*";
    } else if (!where.parts.empty()) {
        plan.pattern = where.parts.back();
        folderParts.pop_back();
    } else {
        // The path ends at a mounted folder: the folder itself is the one entry.
        if (where.baseName.empty()) return std::nullopt;
        plan.mountedName = where.baseName;
        plan.mountedHost = where.base;
        return plan;
    }
    if (resolveBelow(where.base, folderParts, false, plan.folder) != 0) return std::nullopt;
    if (!hasWildcards(plan.pattern)) {
        plan.dotEntries = false;  // "." and ".." never reach here as names
    } else if (folderParts.empty()) {
        // A drive root has no "." and "..", as on Windows.
        bool root = where.baseIsDriveRoot ? *where.baseIsDriveRoot : isDriveRootHost(table, where.base);
        plan.dotEntries = !root;
    } else {
        plan.dotEntries = true;
    }
    return plan;
}

std::vector<std::string> matches(const MountTable& table, const std::string& text, Filter filter,
                                 std::size_t limit) {
    std::vector<std::string> names;
    auto plan = planListing(table, text);
    if (!plan || limit == 0) return names;

    if (!plan->mountedName.empty()) {
        struct stat st;
        if (statEntry(plan->mountedHost.c_str(), st) == 0) {
            Attributes a = attributesOf(plan->mountedHost.c_str(), st);
            if (passes(filter, a.folder, a.hidden, a.system)) names.push_back(plan->mountedName);
        }
        return names;
    }

    struct stat folderStat;
    if (::stat(plan->folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) return names;
    if (filter == Filter::Folders && plan->dotEntries) {
        for (const char* dot : {".", ".."})
            if (names.size() < limit && matchesPattern(plan->pattern, dot)) names.emplace_back(dot);
    }
    if (names.size() >= limit) return names;

    forEachMatch(plan->folder, plan->pattern, [&](const std::string& name, unsigned char type) {
        const stdfs::path entry = plan->folder / name;
        bool folder;
        if (type == DT_DIR || type == DT_REG) {
            folder = type == DT_DIR;
        } else {
            struct stat st;
            folder = statEntry(entry.c_str(), st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder && filter != Filter::Folders) return true;  // no need to read its attributes
        unsigned bits = readDosAttrib(entry.c_str());
        if (passes(filter, folder, bits & kDosHidden, bits & kDosSystem)) names.push_back(name);
        return names.size() < limit;
    });
    return names;
}

}  // namespace

std::string Listing::next() { return pos_ < names_.size() ? names_[pos_++] : std::string(); }

FileSystem::FileSystem(MountTable mounts) {
    // Prefixes in one spelling ("C:\x", drive in capitals), hosts absolute and
    // lexically clean; a prefix that names no drive is dropped.
    const stdfs::path cwd = hostWorkingDirectory();
    for (Mount& mount : mounts.mounts) {
        auto prefix = parsePrefix(mount.prefix);
        if (!prefix) continue;
        std::string text = joinWinPath(prefix->drive, prefix->parts);
        bool duplicate = false;
        for (const Mount& kept : mounts_.mounts) duplicate = duplicate || sameName(kept.prefix, text);
        if (duplicate) continue;
        stdfs::path host = mount.host.is_absolute() ? mount.host : cwd / mount.host;
        mounts_.mounts.push_back({std::move(text), joinHostParts(hostParts(host))});
    }
    if (auto directory = parsePrefix(mounts.windowsDirectory))
        mounts_.windowsDirectory = joinWinPath(directory->drive, directory->parts);
}

FileSystem FileSystem::fromEnvironment() { return fromEnvironment(Environment::fromProcess()); }

FileSystem FileSystem::fromEnvironment(const Environment& env) {
    FileSystem fs(loadMounts(env));
    // Our own default folders are made on first use; folders the user mapped are left alone.
    for (const stdfs::path& folder : {env.dataHome / "vistrel" / "drive_c", env.configHome / "vistrel" / "startup"}) {
        const std::vector<std::string> wanted = hostParts(folder);
        for (const Mount& mount : fs.mounts_.mounts) {
            if (hostParts(mount.host) != wanted) continue;
            std::error_code ec;
            stdfs::create_directories(folder, ec);
            break;
        }
    }
    return fs;
}

Result<stdfs::path> FileSystem::hostPath(const std::string& path) const {
    auto resolved = resolve(mounts_, path, "find", true);
    if (!resolved) return resolved.error();
    return resolved->host;
}

std::optional<stdfs::path> FileSystem::spelledHostPath(const std::string& path) const {
    std::string reason;
    auto parsed = parseWinPath(path, reason);
    if (!parsed) return std::nullopt;
    Located located;
    if (parsed->anchor == WinPath::Anchor::Relative && parsed->ups == 0) {
        located.base = ".";
        located.parts = std::move(parsed->parts);
    } else if (parsed->anchor == WinPath::Anchor::Absolute) {
        auto absolute = locateAbsolute(mounts_, parsed->drive, std::move(parsed->parts), "list", path);
        if (!absolute) return std::nullopt;
        located = std::move(absolute.value());
    } else {
        return std::nullopt;
    }
    stdfs::path host = std::move(located.base);
    for (const std::string& part : located.parts) host /= part;
    return host;
}

std::string FileSystem::windowsPath(const stdfs::path& host) const { return windowsPathOf(mounts_, host); }

Listing FileSystem::list(const std::string& pattern, Filter filter) const {
    Listing listing;
    listing.names_ = matches(mounts_, pattern, filter, SIZE_MAX);
    return listing;
}

std::string FileSystem::find(const std::string& pattern, Filter filter) const {
    auto names = matches(mounts_, pattern, filter, 1);
    return names.empty() ? std::string() : names.front();
}

Result<Attributes> FileSystem::attributes(const std::string& path) const {
    const char* op = "read attributes";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    struct stat st;
    if (int err = statEntry(resolved->host.c_str(), st)) return hostError(err, op, path);
    return attributesOf(resolved->host.c_str(), st);
}

Status FileSystem::setNormal(const std::string& path) {
    Attributes normal;
    return setAttributes(path, normal);
}

Status FileSystem::setAttributes(const std::string& path, const Attributes& wanted) {
    const char* op = "set attributes";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    const char* host = resolved->host.c_str();
    struct stat st;
    if (::stat(host, &st) != 0) return hostError(errno, op, path);

    const mode_t mode = st.st_mode & 07777;
    mode_t target = mode;
    if (wanted.readOnly) target &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (readOnlyMode(mode)) target |= S_IWUSR;  // the owner's write bit back

    const unsigned bits = (wanted.hidden ? kDosHidden : 0u) | (wanted.system ? kDosSystem : 0u) |
                          (wanted.archive ? kDosArchive : 0u);
    const unsigned have = readDosAttrib(host) & (kDosHidden | kDosSystem | kDosArchive);
    mode_t current = mode;
    if (bits != have) {
        // Writing a user attribute needs write permission: lend the owner's
        // write bit for the moment when the file lacks it.
        const bool lend = !(mode & S_IWUSR);
        if (lend) {
            if (::chmod(host, mode | S_IWUSR) != 0) return hostError(errno, op, path);
            current = mode | S_IWUSR;
        }
        int err = writeDosAttrib(host, bits);
        if (err == ENOTSUP && !wanted.hidden && !wanted.system) err = 0;  // archive alone means nothing here
        if (err != 0) {
            if (lend) ::chmod(host, mode);
            if (err == ENOTSUP)
                return ownError(ErrorCode::IoError, op, path,
                                "the file system keeps no hidden or system attribute (" +
                                    std::string(std::strerror(err)) + ")");
            return hostError(err, op, path);
        }
    }
    if (target != current && ::chmod(host, target) != 0) return hostError(errno, op, path);
    return {};
}

Status FileSystem::copy(const std::string& source, const std::string& target) {
    const char* op = "copy";
    auto from = resolve(mounts_, source, op, false);
    if (!from) return from.error();
    int in = ::open(from->host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return hostError(errno, op, source);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeIn{in};
    struct stat st;
    if (::fstat(in, &st) != 0) return hostError(errno, op, source);
    if (S_ISDIR(st.st_mode)) return ownError(ErrorCode::AccessDenied, op, source, "it is a folder");

    auto to = replaceTarget(mounts_, target, op);
    if (!to) return to.error();
    TempFile temp;
    if (int err = temp.create(to->host.parent_path())) return hostError(err, op, target);
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return hostError(errno, op, source);
        if (n == 0) break;
        if (int err = temp.write(buffer, std::size_t(n))) return hostError(err, op, target);
    }
    if (int err = temp.commit(to->host)) return hostError(err, op, target);
    return {};
}

Status FileSystem::remove(const std::string& path) {
    const char* op = "delete";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    struct stat st;
    if (int err = statEntry(resolved->host.c_str(), st)) return hostError(err, op, path);
    if (S_ISDIR(st.st_mode)) return ownError(ErrorCode::AccessDenied, op, path, "it is a folder");
    if (readOnlyMode(st.st_mode)) return ownError(ErrorCode::AccessDenied, op, path, "the file is read-only");
    if (::unlink(resolved->host.c_str()) != 0) return hostError(errno, op, path);
    return {};
}

Status FileSystem::removeFiles(const std::string& pattern) {
    const char* op = "delete";
    std::string reason;
    auto parsed = parseWinPath(pattern, reason);
    if (!parsed) return ownError(ErrorCode::InvalidName, op, pattern, reason);
    auto plan = planListing(mounts_, pattern);
    if (!plan) {
        // Say why: the folder is missing or unmapped.
        auto resolved = resolve(mounts_, pattern, op, false);
        return resolved ? hostError(ENOENT, op, pattern) : resolved.error();
    }
    if (!plan->mountedName.empty()) return ownError(ErrorCode::AccessDenied, op, pattern, "it is a folder");
    struct stat folderStat;
    if (::stat(plan->folder.c_str(), &folderStat) != 0) return hostError(errno, op, pattern);
    if (!S_ISDIR(folderStat.st_mode)) return hostError(ENOTDIR, op, pattern);

    // The Windows folder text as given, to name a file that could not go.
    const std::string folderText = pattern.substr(0, pattern.find_last_of('\\') + 1);
    std::vector<std::string> names;
    if (int err = forEachMatch(plan->folder, plan->pattern, [&](const std::string& name, unsigned char type) {
            if (type == DT_DIR) return true;
            struct stat st;
            if (type != DT_REG && statEntry((plan->folder / name).c_str(), st) == 0 && S_ISDIR(st.st_mode))
                return true;
            names.push_back(name);
            return true;
        }))
        return hostError(err, op, pattern);

    Status first;
    for (const std::string& name : names) {
        if (::unlink((plan->folder / name).c_str()) != 0 && first.ok())
            first = hostError(errno, op, folderText + name);
    }
    return first;
}

Status FileSystem::makeFolder(const std::string& path) {
    const char* op = "make folder";
    auto resolved = resolve(mounts_, path, op, true);
    if (!resolved) return resolved.error();
    if (::mkdir(resolved->host.c_str(), 0777) != 0) return hostError(errno, op, path);
    return {};
}

Status FileSystem::removeFolder(const std::string& path) {
    const char* op = "remove folder";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    if (resolved->located.parts.empty())
        return ownError(ErrorCode::AccessDenied, op, path, "a drive root, a mapped folder or the current directory stays");
    struct stat st, cwd;
    if (::stat(resolved->host.c_str(), &st) == 0 && ::stat(".", &cwd) == 0 && st.st_dev == cwd.st_dev &&
        st.st_ino == cwd.st_ino)
        return ownError(ErrorCode::AccessDenied, op, path, "it is the current directory");
    if (::rmdir(resolved->host.c_str()) != 0) {
        int err = errno;
        if (err == EEXIST || err == ENOTEMPTY)
            return ownError(ErrorCode::NotEmpty, op, path, std::strerror(ENOTEMPTY));
        return hostError(err, op, path);
    }
    return {};
}

Status FileSystem::createEmpty(const std::string& path) {
    const char* op = "create";
    auto target = replaceTarget(mounts_, path, op);
    if (!target) return target.error();
    int fd = ::open(target->host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return hostError(errno, op, path);
    if (::close(fd) != 0) return hostError(errno, op, path);
    return {};
}

Result<std::string> FileSystem::readFile(const std::string& path) const {
    const char* op = "read";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    if (auto folder = checkFolder(op, path, resolved->host); !folder) return folder.error();
    int fd = ::open(resolved->host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hostError(errno, op, path);
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return hostError(err, op, path);
        }
        if (n == 0) break;
        content.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return content;
}

Status FileSystem::writeFile(const std::string& path, const std::string& content) {
    const char* op = "write";
    auto target = replaceTarget(mounts_, path, op);
    if (!target) return target.error();
    TempFile temp;
    if (int err = temp.create(target->host.parent_path())) return hostError(err, op, path);
    if (int err = temp.write(content.data(), content.size())) return hostError(err, op, path);
    if (target->old) {
        // New content, same file: keep its owner, permissions and DOS attributes.
        const struct stat& old = *target->old;
        // Giving the file away may be refused; it then becomes the writer's, as any rewrite would.
        [[maybe_unused]] int chowned = ::fchown(temp.fd(), old.st_uid, old.st_gid);
        ::fchmod(temp.fd(), old.st_mode & 07777);
        if (unsigned bits = readDosAttrib(target->host.c_str())) writeDosAttrib(temp.path().c_str(), bits);
    }
    if (int err = temp.commit(target->host)) return hostError(err, op, path);
    return {};
}

std::string FileSystem::currentDirectory() const { return windowsPathOf(mounts_, hostWorkingDirectory()); }

Status FileSystem::setCurrentDirectory(const std::string& path) {
    const char* op = "change directory";
    auto resolved = resolve(mounts_, path, op, false);
    if (!resolved) return resolved.error();
    if (::chdir(resolved->host.c_str()) != 0) return hostError(errno, op, path);
    return {};
}

}  // namespace vistrel::fs
