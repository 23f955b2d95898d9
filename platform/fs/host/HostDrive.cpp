/*
 * Carries out drive operations on a folder of the host. Each operation first turns its Place into
 * a host path through resolve, then makes the system calls and reports a failure with the Windows
 * text of the place, or of the source when reading that failed. Content arrives as a Source,
 * either bytes in memory or a host file that is opened only when it is copied. Replacing goes
 * through a temporary file that is committed last, while creating writes straight to the new name
 * and removes it again on failure.
 */
#include "platform/fs/host/HostDrive.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/fs/host/DosAttributes.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostNames.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// Read-only comes from the mode alone; a kDosReadOnly bit in bits is ignored.
Attributes attributesOf(const struct stat& st, unsigned bits) {
    Attributes a;
    a.folder = S_ISDIR(st.st_mode);
    a.readOnly = readOnlyMode(st.st_mode);
    a.hidden = bits & kDosHidden;
    a.system = bits & kDosSystem;
    a.archive = bits & kDosArchive;
    return a;
}

// What an existing file is to be replaced as: refuses folders and read-only
// files as Windows does (our own test: root ignores the mode bits), and
// follows a symbolic link so that the file it names is the one replaced.
struct ReplaceTarget {
    stdfs::path host;
    // Empty when nothing is there yet, or only a link that leads nowhere.
    std::optional<struct stat> old;
};

// Takes the outcome of resolve as it is and passes its error on. The entry is examined with lstat
// first, since stat would report a dangling link as absent and hide that there is a link to
// follow.
Result<ReplaceTarget> replaceTarget(const Result<stdfs::path>& resolved, const Place& place) {
    if (!resolved) return resolved.error();
    ReplaceTarget target{*resolved, std::nullopt};
    struct stat st;
    if (::lstat(target.host.c_str(), &st) != 0) {
        if (errno == ENOENT) return target;
        return hostError(errno, place.operation, place.text);
    }
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        // For a link a.bmp to pics/b.bmp the host path becomes pics/b.bmp, so the link itself
        // stays and the temporary file is made in pics.
        if (stdfs::path real = stdfs::canonical(target.host, ec); !ec) target.host = real;
        if (::stat(target.host.c_str(), &st) != 0) return target;  // a link to nothing: replace the link
    }
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (readOnlyMode(st.st_mode)) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    target.old = st;
    return target;
}

// Closes fd, when it is one, as it goes.
struct Descriptor {
    // Owns the descriptor, so a copy of this struct would close it twice. A negative value, as for
    // a source in memory, is left alone.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The host file a source copies from, open for reading; -1 for a source in memory.
Result<int> openSource(const Source& source, const char* op) {
    if (source.inMemory) return -1;
    std::string notAFile;
    const int in = openPlainFile(source.hostFile, notAFile);
    // The text in notAFile tells a refused kind of file from a failed call; only without it does
    // errno hold the reason.
    if (in < 0 && !notAFile.empty()) return ownError(ErrorCode::AccessDenied, op, source.text, notAFile);
    if (in < 0) return hostError(errno, op, source.text);
    return in;
}

// Writes all of data to fd; 0 or errno.
int writeAll(int fd, const char* data, std::size_t size) {
    // write may take less than it was given: if 40000 of 65536 bytes went out, the next turn
    // starts at byte 40000. Empty data makes no call and counts as success.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += std::size_t(n);
    }
    return 0;
}

}  // namespace

// With lastMayBeMissing set, callers can get a path for an entry that is yet to be made;
// operations on something that must exist pass false.
Result<stdfs::path> HostDrive::resolve(const Place& place, bool lastMayBeMissing) const {
    stdfs::path host;
    if (int err = resolveBelow(place.base, place.parts, lastMayBeMissing, host))
        return hostError(err, place.operation, place.text);
    return host;
}

Result<Found> HostDrive::stat(const Place& place, bool lastMayBeMissing) {
    auto resolved = resolve(place, lastMayBeMissing);
    if (!resolved) return resolved.error();
    struct stat st;
    if (int err = statEntry(resolved->c_str(), st)) {
        // A missing last name is an answer here, not an error: the host path comes back with no
        // attributes and size 0.
        if (err == ENOENT && lastMayBeMissing) return Found{std::move(*resolved), std::nullopt, 0};
        return hostError(err, place.operation, place.text);
    }
    // A drive's root or a mount is named on the Windows side, never by the host folder's name.
    const unsigned byName = place.parts.empty() ? 0u : dotHidden(resolved->filename().native());
    const Attributes attributes = attributesOf(st, calls_.read(resolved->c_str()) | byName);
    // The path is moved out last, since the attribute lookup and the dot test above still read it.
    return Found{std::move(*resolved), attributes, std::uint64_t(st.st_size)};
}

// Stores the DOS bits before the final mode, because a file just made read-only would refuse the
// attribute. A failure of the last chmod therefore leaves the new DOS bits in place.
Status HostDrive::setAttributes(const Place& place, const Attributes& wanted) {
    const char* op = place.operation;
    const std::string& path = place.text;
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    const char* host = resolved->c_str();
    struct stat st;
    if (::stat(host, &st) != 0) return hostError(errno, op, path);

    // Drops the file type and keeps the permission and special bits. Making 0664 read-only gives
    // 0444, and undoing that gives 0644: only the owner's write bit returns.
    const mode_t mode = st.st_mode & 07777;
    mode_t target = mode;
    if (wanted.readOnly) target &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (readOnlyMode(mode)) target |= S_IWUSR;  // the owner's write bit back

    const unsigned bits = (wanted.hidden ? kDosHidden : 0u) | (wanted.system ? kDosSystem : 0u) |
                          (wanted.archive ? kDosArchive : 0u);
    // Masked to the three bits handled here, so that another stored bit does not count as a
    // difference. When nothing differs, neither the write nor the lent permission is needed.
    const unsigned have = calls_.read(host) & (kDosHidden | kDosSystem | kDosArchive);
    mode_t current = mode;
    if (bits != have) {
        // Writing a user attribute needs write permission: lend the owner's
        // write bit for the moment when the file lacks it.
        const bool lend = !(mode & S_IWUSR);
        if (lend) {
            if (::chmod(host, mode | S_IWUSR) != 0) return hostError(errno, op, path);
            current = mode | S_IWUSR;
        }
        int err = calls_.write(host, bits);
        if (err == ENOTSUP && !wanted.hidden && !wanted.system) err = 0;  // archive alone means nothing here
        if (err != 0) {
            // Takes the lent write bit back, so that a failed call leaves the mode as it was.
            if (lend) ::chmod(host, mode);
            if (err == ENOTSUP)
                return ownError(ErrorCode::IoError, op, path,
                                "the file system keeps no hidden or system attribute (" +
                                    std::string(std::strerror(err)) + ")");
            return hostError(err, op, path);
        }
    }
    // Compares with current, not mode, so a lent bit is also withdrawn: for a 0444 file that stays
    // read-only, current is 0644 and target 0444.
    if (target != current && ::chmod(host, target) != 0) return hostError(errno, op, path);
    return {};
}

// Opens nothing and reads no content: the source only names the host file, which openSource opens
// later and can still refuse if it has changed or gone by then.
Result<Source> HostDrive::read(const Place& place) {
    auto from = resolve(place, false);
    if (!from) return from.error();
    struct stat st;
    if (::stat(from->c_str(), &st) != 0) return hostError(errno, place.operation, place.text);
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (const std::string why = notAPlainFile(st.st_mode); !why.empty()) return place.error(ErrorCode::AccessDenied, why);
    return Source{*from, {}, false, place.text, {}};
}

// The target is left alone until commit, so a read or write that fails halfway does not damage the
// old content. Opening the source comes first, so an unreadable source ends the call before a
// temporary file exists.
Status HostDrive::replace(const Place& place, const Source& source, WriteMode mode) {
    if (mode == WriteMode::Create) return create(place, source);
    const char* op = place.operation;
    auto opened = openSource(source, op);
    if (!opened) return opened.error();
    const Descriptor closeIn{*opened};
    const int in = *opened;

    auto to = replaceTarget(resolve(place, true), place);
    if (!to) return to.error();
    HostTempFile temp;
    // The folder is that of the file a link leads to, which is why replaceTarget has to run first.
    if (int err = temp.create(to->host.parent_path())) return hostError(err, op, place.text);
    if (source.inMemory) {
        if (int err = temp.write(source.bytes.data(), source.bytes.size())) return hostError(err, op, place.text);
    } else {
        char buffer[1 << 16];
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // A failed read names the source and a failed write the target, so the message points
            // at the file that caused it.
            if (n < 0) return hostError(errno, op, source.text);
            if (n == 0) break;
            if (int err = temp.write(buffer, std::size_t(n))) return hostError(err, op, place.text);
        }
    }
    // The owner is set before the mode because changing the owner can clear the set-user and
    // set-group bits.
    if (mode == WriteMode::Rewrite && to->old) {
        // New content, same file: keep its owner, permissions and DOS attributes.
        const struct stat& old = *to->old;
        // Giving the file away may be refused; it then becomes the writer's, as any rewrite would.
        [[maybe_unused]] int chowned = ::fchown(temp.fd(), old.st_uid, old.st_gid);
        ::fchmod(temp.fd(), old.st_mode & 07777);
        // The old file's bits must be read before commit, while its path still leads to it.
        if (unsigned bits = calls_.read(to->host.c_str())) calls_.write(temp.path().c_str(), bits);
    }
    if (int err = temp.commit(to->host)) return hostError(err, op, place.text);
    return {};
}

Status HostDrive::remove(const Place& place) {
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    struct stat st;
    if (int err = statEntry(resolved->c_str(), st)) return hostError(err, place.operation, place.text);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(resolved->c_str()) != 0) return hostError(errno, place.operation, place.text);
        return {};
    }
    if (::rmdir(resolved->c_str()) != 0) {
        // Saved at once, since later calls may overwrite errno. For a folder that still has
        // entries rmdir may report either of two codes, and both become NotEmpty with the same
        // text.
        int err = errno;
        if (err == EEXIST || err == ENOTEMPTY) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
        return hostError(err, place.operation, place.text);
    }
    return {};
}

Status HostDrive::makeFolder(const Place& place) {
    auto resolved = resolve(place, true);
    if (!resolved) return resolved.error();
    // The process's umask reduces 0777, and mkdir itself refuses a name that is already taken.
    if (::mkdir(resolved->c_str(), 0777) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

Status HostDrive::rename(const Place& from, const Place& to) {
    const char* op = from.operation;
    auto source = resolve(from, false);
    if (!source) return source.error();
    // An entry of the new name in another letter case resolves to itself.
    auto target = resolve(to, true);
    if (!target) return target.error();
    struct stat st;
    // lstat also finds a link that leads nowhere, so such a name counts as taken. Errors about a
    // taken name carry the new path, other rename failures the old one.
    if (::lstat(target->c_str(), &st) == 0) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    // RENAME_NOREPLACE lets the kernel test and rename in one step, so an entry that appears after
    // the lstat above is not overwritten.
    int err = ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // A file system that cannot refuse to replace: the test above stands for it.
    if (err == EINVAL || err == ENOSYS) err = ::rename(source->c_str(), target->c_str()) == 0 ? 0 : errno;
    if (err == EEXIST || err == ENOTEMPTY) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    if (err != 0) return hostError(err, op, from.text);
    return {};
}

// Opens the source before making the target, so a source that cannot be opened leaves no empty
// file behind.
Status HostDrive::create(const Place& place, const Source& source) {
    const char* op = place.operation;
    auto resolved = resolve(place, true);
    if (!resolved) return resolved.error();
    auto opened = openSource(source, op);
    if (!opened) return opened.error();
    const Descriptor closeIn{*opened};
    const int in = *opened;
    // O_EXCL makes the call fail when the name exists, even as a link. Past this point the file is
    // therefore one made here, which is what permits removing it after a failure.
    const int fd = ::open(resolved->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? place.error(ErrorCode::Exists, std::strerror(EEXIST)) : hostError(errno, op, place.text);
    int err = 0;
    bool readFailed = false;
    if (source.inMemory) {
        err = writeAll(fd, source.bytes.data(), source.bytes.size());
    } else {
        char buffer[1 << 16];
        // n starts at 1 only to enter the loop. An interrupted read leaves n at -1 and err at 0,
        // so the loop tries again; a real error sets err and ends it.
        for (ssize_t n = 1; err == 0 && n != 0;) {
            n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                readFailed = true;
                err = errno;
            }
            if (n > 0) err = writeAll(fd, buffer, std::size_t(n));
        }
    }
    // close can report a write error that was held back until now; it counts only if no earlier
    // error is already recorded.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return {};
    ::unlink(resolved->c_str());
    return hostError(err, op, readFailed ? source.text : place.text);
}

Status HostDrive::flush(const Place& place) {
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    // The descriptor only tells syncfs which file system is meant, so reading rights are enough
    // and any existing entry on it will do.
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hostError(errno, place.operation, place.text);
    // One call for the whole file system: everything written, and every name made.
    const int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err != 0) return hostError(err, place.operation, place.text);
    return {};
}

}  // namespace vistrel::fs
