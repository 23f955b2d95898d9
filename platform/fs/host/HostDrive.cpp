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
    std::optional<struct stat> old;
};

Result<ReplaceTarget> replaceTarget(const HostDrive& drive, const Place& place) {
    auto resolved = drive.resolve(place, true);
    if (!resolved) return resolved.error();
    ReplaceTarget target{*resolved, std::nullopt};
    struct stat st;
    if (::lstat(target.host.c_str(), &st) != 0) {
        if (errno == ENOENT) return target;
        return hostError(errno, place.operation, place.text);
    }
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        if (stdfs::path real = stdfs::canonical(target.host, ec); !ec) target.host = real;
        if (::stat(target.host.c_str(), &st) != 0) return target;  // a link to nothing: replace the link
    }
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (readOnlyMode(st.st_mode)) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    target.old = st;
    return target;
}

}  // namespace

Result<stdfs::path> HostDrive::resolve(const Place& place, bool lastMayBeMissing) const {
    stdfs::path host;
    if (int err = resolveBelow(place.base, place.parts, lastMayBeMissing, host))
        return hostError(err, place.operation, place.text);
    return host;
}

Status HostDrive::canReplace(const Place& target, bool readOnlyRefuses) const {
    if (Status usual = Drive::canReplace(target, readOnlyRefuses); !usual) return usual;
    auto host = resolve(target, true);
    if (!host) return host.error();
    // The new copy is made beside the target and renamed over it.
    if (::access(host->parent_path().c_str(), W_OK) != 0) return hostError(errno, target.operation, target.text);
    return {};
}

Result<Attributes> HostDrive::attributes(const Place& place) const {
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    struct stat st;
    if (int err = statEntry(resolved->c_str(), st)) return hostError(err, place.operation, place.text);
    // A drive's root or a mount is named on the Windows side, never by the host folder's name.
    const unsigned byName = place.parts.empty() ? 0u : dotHidden(resolved->filename().native());
    return attributesOf(st, calls_.read(resolved->c_str()) | byName);
}

Status HostDrive::setAttributes(const Place& place, const Attributes& wanted) {
    const char* op = place.operation;
    const std::string& path = place.text;
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    const char* host = resolved->c_str();
    struct stat st;
    if (::stat(host, &st) != 0) return hostError(errno, op, path);

    const mode_t mode = st.st_mode & 07777;
    mode_t target = mode;
    if (wanted.readOnly) target &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (readOnlyMode(mode)) target |= S_IWUSR;  // the owner's write bit back

    const unsigned bits = (wanted.hidden ? kDosHidden : 0u) | (wanted.system ? kDosSystem : 0u) |
                          (wanted.archive ? kDosArchive : 0u);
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

Result<Source> HostDrive::source(const Place& place) const {
    auto from = resolve(place, false);
    if (!from) return from.error();
    struct stat st;
    if (::stat(from->c_str(), &st) != 0) return hostError(errno, place.operation, place.text);
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (const std::string why = notAPlainFile(st.st_mode); !why.empty()) return place.error(ErrorCode::AccessDenied, why);
    return Source{*from, {}, false, place.text, {}};
}

Status HostDrive::replace(const Place& place, const Source& source, bool keepAttributes) {
    const char* op = place.operation;
    int in = -1;
    if (!source.inMemory) {
        std::string notAFile;
        in = openPlainFile(source.hostFile, notAFile);
        if (in < 0 && !notAFile.empty()) return ownError(ErrorCode::AccessDenied, op, source.text, notAFile);
        if (in < 0) return hostError(errno, op, source.text);
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closeIn{in};

    auto to = replaceTarget(*this, place);
    if (!to) return to.error();
    HostTempFile temp;
    if (int err = temp.create(to->host.parent_path())) return hostError(err, op, place.text);
    if (source.inMemory) {
        if (int err = temp.write(source.bytes.data(), source.bytes.size())) return hostError(err, op, place.text);
    } else {
        char buffer[1 << 16];
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return hostError(errno, op, source.text);
            if (n == 0) break;
            if (int err = temp.write(buffer, std::size_t(n))) return hostError(err, op, place.text);
        }
    }
    if (keepAttributes && to->old) {
        // New content, same file: keep its owner, permissions and DOS attributes.
        const struct stat& old = *to->old;
        // Giving the file away may be refused; it then becomes the writer's, as any rewrite would.
        [[maybe_unused]] int chowned = ::fchown(temp.fd(), old.st_uid, old.st_gid);
        ::fchmod(temp.fd(), old.st_mode & 07777);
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
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (readOnlyMode(st.st_mode)) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    if (::unlink(resolved->c_str()) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

Status HostDrive::removeFiles(const Place& place, std::string_view pattern, const std::string& folderText) {
    const char* op = place.operation;
    auto folder = resolve(place, false);
    if (!folder) return folder.error();
    struct stat folderStat;
    if (::stat(folder->c_str(), &folderStat) != 0) return hostError(errno, op, place.text);
    if (!S_ISDIR(folderStat.st_mode)) return hostError(ENOTDIR, op, place.text);

    std::vector<std::string> names;
    if (int err = forEachMatch(*folder, pattern, [&](const std::string& name, unsigned char type) {
            if (type == DT_DIR) return true;
            struct stat st;
            if (type != DT_REG && statEntry((*folder / name).c_str(), st) == 0 && S_ISDIR(st.st_mode))
                return true;
            names.push_back(name);
            return true;
        }))
        return hostError(err, op, place.text);

    Status first;
    for (const std::string& name : names) {
        if (::unlink((*folder / name).c_str()) != 0 && first.ok()) first = hostError(errno, op, folderText + name);
    }
    return first;
}

Status HostDrive::makeFolder(const Place& place) {
    auto resolved = resolve(place, true);
    if (!resolved) return resolved.error();
    if (::mkdir(resolved->c_str(), 0777) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

Status HostDrive::removeFolder(const Place& place) {
    const char* op = place.operation;
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    struct stat st, cwd;
    if (::stat(resolved->c_str(), &st) == 0 && ::stat(".", &cwd) == 0 && st.st_dev == cwd.st_dev &&
        st.st_ino == cwd.st_ino)
        return place.error(ErrorCode::AccessDenied, "it is the current directory");
    if (::rmdir(resolved->c_str()) != 0) {
        int err = errno;
        if (err == EEXIST || err == ENOTEMPTY) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
        return hostError(err, op, place.text);
    }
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
    if (::lstat(target->c_str(), &st) == 0) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    int err = ::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    // A file system that cannot refuse to replace: the test above stands for it.
    if (err == EINVAL || err == ENOSYS) err = ::rename(source->c_str(), target->c_str()) == 0 ? 0 : errno;
    if (err == EEXIST || err == ENOTEMPTY) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    if (err != 0) return hostError(err, op, from.text);
    return {};
}

Status HostDrive::createFile(const Place& place, const std::string& content) {
    const char* op = place.operation;
    auto resolved = resolve(place, true);
    if (!resolved) return resolved.error();
    const int fd = ::open(resolved->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? place.error(ErrorCode::Exists, std::strerror(EEXIST)) : hostError(errno, op, place.text);
    std::size_t done = 0;
    int err = 0;
    while (done < content.size() && err == 0) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += std::size_t(n);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) return {};
    ::unlink(resolved->c_str());
    return hostError(err, op, place.text);
}

Status HostDrive::flush(const Place& place) {
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hostError(errno, place.operation, place.text);
    // One call for the whole file system: everything written, and every name made.
    const int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err != 0) return hostError(err, place.operation, place.text);
    return {};
}

Status HostDrive::createEmpty(const Place& place) {
    auto target = replaceTarget(*this, place);
    if (!target) return target.error();
    int fd = ::open(target->host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return hostError(errno, place.operation, place.text);
    if (::close(fd) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

Result<std::string> HostDrive::readFile(const Place& place) const {
    const char* op = place.operation;
    const std::string& path = place.text;
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    struct stat st;
    if (::stat(resolved->c_str(), &st) != 0) return hostError(errno, op, path);
    if (S_ISDIR(st.st_mode)) return place.error(ErrorCode::AccessDenied, "it is a folder");
    // Larger than any screen, picture or settings file: refused before
    // anything is read, so such a file costs no memory. A copy still takes it.
    auto tooLarge = [&] { return place.error(ErrorCode::TooLarge, tooLargeToRead()); };
    if (std::uint64_t(st.st_size) > kMaxReadBytes) return tooLarge();
    std::string notAFile;
    int fd = openPlainFile(*resolved, notAFile);
    if (fd < 0 && !notAFile.empty()) return place.error(ErrorCode::AccessDenied, notAFile);
    if (fd < 0) return hostError(errno, op, path);
    std::optional<std::string> content = readAll(fd, std::size_t(st.st_size));
    const int err = errno;
    ::close(fd);
    if (!content) return err == EFBIG ? tooLarge() : hostError(err, op, path);
    return std::move(*content);
}

Status HostDrive::enter(const Place& place) {
    auto resolved = resolve(place, false);
    if (!resolved) return resolved.error();
    if (::chdir(resolved->c_str()) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

}  // namespace vistrel::fs
