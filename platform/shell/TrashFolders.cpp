/*
 * Finds or makes the trash folder that suits the place of a deleted folder, and reserves an entry
 * in it. makeEntry asks trashesFor for the candidates, which are opened down to files/ and info/,
 * and hands them to entryIn until one yields an Entry. Failures on the way travel as errno or as
 * an fs::Error, and the last one is what the caller gets. The work goes through open descriptors
 * rather than paths, so a folder that has been checked is the one used afterwards. dropEntry
 * undoes an entry once the caller has emptied it.
 */
#include "platform/shell/TrashFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <vector>

namespace vistrel::trash {

namespace stdfs = std::filesystem;

// The moved-from object is left with -1, so one object alone closes the descriptor. Without the
// self check, assigning an object to itself would close the descriptor and then keep its number.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor openFolder(int at, const char* name) {
    // O_NOFOLLOW guards only the last component of name, so a link earlier in a longer path is
    // still followed.
    return Descriptor(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {

constexpr int kMostNames = 1000;  // "Name.2" up to "Name.1000" before giving up

fs::Error failure(int err, const stdfs::path& path) {
    return fs::Error{err == ENOENT ? fs::ErrorCode::NotFound : fs::ErrorCode::IoError, "move to the trash",
                     path.string(), std::strerror(err)};
}

fs::Error refusal(const stdfs::path& path, std::string reason) {
    return fs::Error{fs::ErrorCode::AccessDenied, "move to the trash", path.string(), std::move(reason)};
}

// A folder of the trash below `at`, made (for us alone) when it is missing.
Descriptor madeFolder(int at, const char* name) {
    // EEXIST says only that the name is taken, perhaps by a link or a file; openFolder then turns
    // those away.
    if (::mkdirat(at, name, 0700) != 0 && errno != EEXIST) return Descriptor();
    return openFolder(at, name);
}

bool ownedByUs(const Descriptor& folder) {
    struct stat st;
    return ::fstat(folder.get(), &st) == 0 && st.st_uid == ::getuid();
}

// The top folder of the file system that holds path: the highest folder on
// the way up that lies on the same mount.
stdfs::path topFolder(const stdfs::path& path) {
    stdfs::path at = path;
    for (;;) {
        const stdfs::path up = at.parent_path();
        // The root is its own parent, which ends the climb.
        if (up == at) return at;
        struct statx here, above;
        if (::statx(AT_FDCWD, at.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &here) != 0 ||
            ::statx(AT_FDCWD, up.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &above) != 0)
            return at;
        // The mask tells whether the kernel reports this attribute at all; where it does not, only
        // the device numbers decide. The attribute also catches a bind mount, whose device equals
        // that of the folder above although hard links cannot cross it. With a disk mounted at
        // /mnt/disk, /mnt/disk/a/b climbs to /mnt/disk and stops there, since /mnt lies on another
        // device.
        const bool mountRoot = (here.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                               (here.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (mountRoot || here.stx_dev_major != above.stx_dev_major || here.stx_dev_minor != above.stx_dev_minor)
            return at;
        at = up;
    }
}

// The device of path, or of the nearest folder above it that exists.
std::optional<dev_t> deviceOf(stdfs::path path) {
    for (;;) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) return st.st_dev;
        const stdfs::path up = path.parent_path();
        if (up == path) return std::nullopt;
        path = up;
    }
}

// A trash folder that entries can be made in: its files/ and info/ opened.
struct OpenTrash {
    stdfs::path folder;
    Descriptor files, info;
};

fs::Result<OpenTrash> withFilesAndInfo(stdfs::path folder, const Descriptor& trash) {
    if (!trash) return failure(errno, folder);
    // A folder that was there already may have been made by anyone, so ownership is checked before
    // files/ and info/ are made in it.
    if (!ownedByUs(trash)) return refusal(folder, "the trash folder belongs to another user");
    OpenTrash open{std::move(folder), madeFolder(trash.get(), "files"), madeFolder(trash.get(), "info")};
    if (!open.files || !open.info) return failure(errno, open.folder);
    return open;
}

// $XDG_DATA_HOME/Trash, made when it is missing.
fs::Result<OpenTrash> homeTrash(const stdfs::path& dataHome) {
    std::error_code ec;
    // ec is not read, because opening the folder next reports whatever went wrong.
    stdfs::create_directories(dataHome, ec);
    Descriptor home = openFolder(AT_FDCWD, dataHome.c_str());
    if (!home) return failure(errno, dataHome);
    return withFilesAndInfo(dataHome / "Trash", madeFolder(home.get(), "Trash"));
}

// $topdir/.Trash/$uid: only when $topdir/.Trash is a folder with the sticky
// bit that is no link, as the administrator made it.
fs::Result<OpenTrash> sharedTopTrash(const stdfs::path& top, const Descriptor& topFolder) {
    const stdfs::path shared = top / ".Trash";
    struct stat st;
    if (::fstatat(topFolder.get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) != 0) return failure(errno, shared);
    if (!S_ISDIR(st.st_mode)) return refusal(shared, "it is no folder");
    if (!(st.st_mode & S_ISVTX)) return refusal(shared, "it lacks the sticky bit");
    // Opened without following links, so a link put there since the check above is refused as
    // well.
    Descriptor folder = openFolder(topFolder.get(), ".Trash");
    if (!folder) return failure(errno, shared);
    const std::string uid = std::to_string(::getuid());
    return withFilesAndInfo(shared / uid, madeFolder(folder.get(), uid.c_str()));
}

// $topdir/.Trash-$uid, made when it is missing.
fs::Result<OpenTrash> ownTopTrash(const stdfs::path& top, const Descriptor& topFolder) {
    const std::string name = ".Trash-" + std::to_string(::getuid());
    return withFilesAndInfo(top / name, madeFolder(topFolder.get(), name.c_str()));
}

// Each trash that may take what lies at original, in the order to try them.
std::vector<fs::Result<OpenTrash>> trashesFor(const stdfs::path& original, const stdfs::path& dataHome) {
    std::vector<fs::Result<OpenTrash>> trashes;
    struct stat item;
    if (::lstat(original.c_str(), &item) != 0) {
        trashes.push_back(failure(errno, original));
        return trashes;
    }
    // The trash need not exist yet: the nearest existing folder above tells which device it would
    // be made on. When the devices match, the home trash is the only candidate, even if it fails
    // to open.
    if (deviceOf(dataHome / "Trash") == item.st_dev) {
        trashes.push_back(homeTrash(dataHome));
        return trashes;
    }
    const stdfs::path top = topFolder(original);
    Descriptor topFolder = openFolder(AT_FDCWD, top.c_str());
    if (!topFolder) {
        trashes.push_back(failure(errno, top));
        return trashes;
    }
    trashes.push_back(sharedTopTrash(top, topFolder));
    // The failed shared trash stays in the list, but makeEntry passes over it, so the user hears
    // the error of the later candidate if both fail.
    if (!trashes.back()) trashes.push_back(ownTopTrash(top, topFolder));
    return trashes;
}

// Bytes other than letters, digits, "-_.~" and "/" as %XX, as a URI's path
// writes them.
std::string percentEncoded(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a byte above 127 held in a signed char would give a negative index into
    // hex. A space (0x20) becomes %20, and the byte 0xC3 becomes %C3: 12 picks C, 3 picks 3.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A write may take only part of the text, so the rest is sent again from done; an interrupted call
// is repeated. False leaves errno for the caller.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += std::size_t(written);
    }
    return true;
}

// Reserves NAME in an open trash: the .trashinfo is made first, never over
// another, then files/NAME; a name either holds already is passed over.
fs::Result<Entry> entryIn(OpenTrash trash, const stdfs::path& original) {
    const std::string base = original.filename().string();
    const std::string info = trashInfo(original);
    for (int n = 1; n <= kMostNames; ++n) {
        // For a folder Pics the names tried are Pics, Pics.2, Pics.3 and so on.
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoName = name + ".trashinfo";
        // O_EXCL makes creating the file the reservation itself: of two programs trying one name,
        // only one succeeds and the other moves on.
        Descriptor file(
            ::openat(trash.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file) {
            if (errno == EEXIST) continue;
            return failure(errno, trash.folder / "info" / infoName);
        }
        if (::mkdirat(trash.files.get(), name.c_str(), 0700) != 0) {
            // Saved first, since the unlinkat below may change errno.
            const int err = errno;
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            // files/NAME can exist without a .trashinfo; the info file just made is withdrawn and
            // the next name tried.
            if (err == EEXIST) continue;
            return failure(err, trash.folder / "files" / name);
        }
        // Synced before the entry is returned, so the record of where the folder was is written
        // out before the caller deletes anything.
        if (!writeAll(file.get(), info) || ::fsync(file.get()) != 0) {
            const int err = errno;
            ::unlinkat(trash.files.get(), name.c_str(), AT_REMOVEDIR);
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            return failure(err, trash.folder / "info" / infoName);
        }
        return Entry{std::move(trash.folder), std::move(trash.files), std::move(trash.info), name};
    }
    return refusal(trash.folder, "it holds " + std::to_string(kMostNames) + " entries named " + base);
}

}  // namespace

std::string trashInfo(const stdfs::path& original) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The date takes 19 characters and the closing null, well within 32. It is local time and
    // carries no zone.
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + percentEncoded(original.string()) + "\nDeletionDate=" + date + "\n";
}

fs::Result<Entry> makeEntry(const stdfs::path& original, const stdfs::path& dataHome) {
    // Only a starting value: trashesFor returns at least one candidate, so the loop either returns
    // an entry or replaces this error.
    fs::Error last = failure(ENOENT, original);
    for (fs::Result<OpenTrash>& trash : trashesFor(original, dataHome)) {
        if (!trash) {
            last = trash.error();
            continue;
        }
        auto entry = entryIn(std::move(trash.value()), original);
        if (entry) return entry;
        last = entry.error();
    }
    return last;
}

// AT_REMOVEDIR removes only an empty folder, while the .trashinfo goes in either case; files left
// inside would lose their record, so the caller must empty the folder first. Neither result is
// checked.
void dropEntry(const Entry& entry) {
    ::unlinkat(entry.files.get(), entry.name.c_str(), AT_REMOVEDIR);
    ::unlinkat(entry.info.get(), (entry.name + ".trashinfo").c_str(), 0);
}

}  // namespace vistrel::trash
