#include "platform/shell/Trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/shell/TrashFolders.h"

namespace vistrel {

namespace stdfs = std::filesystem;

namespace {

using trash::Descriptor;
using trash::openFolder;

// The names a folder holds, "." and ".." left out; errno on failure.
int namesIn(const Descriptor& folder, std::vector<std::string>& names) {
    const int copy = ::dup(folder.get());
    if (copy < 0) return errno;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        const int err = errno;
        ::close(copy);
        return err;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return 0;
}

// A folder made in the entry for one of the original's, with its permissions
// and always open to us, so that it can be filled and emptied again.
int madeLike(const Descriptor& into, const std::string& name, mode_t mode) {
    if (::mkdirat(into.get(), name.c_str(), S_IRWXU) != 0) return errno;
    return ::fchmodat(into.get(), name.c_str(), (mode & 07777) | S_IRWXU, 0) == 0 ? 0 : errno;
}

// Holds every file of `from` in `into` by a hard link, and each sub-folder
// down to depth levels by a folder of the same name; a link is held as the
// link. 0 or errno: a file system without hard links says EPERM.
int hold(const Descriptor& from, const Descriptor& into, int depth) {
    std::vector<std::string> names;
    if (int err = namesIn(from, names)) return err;
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(from.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        if (!S_ISDIR(st.st_mode)) {
            if (::linkat(from.get(), name.c_str(), into.get(), name.c_str(), 0) != 0) return errno;
            continue;
        }
        if (depth == 0) continue;
        if (int err = madeLike(into, name, st.st_mode)) return err;
        const Descriptor inner = openFolder(from.get(), name.c_str());
        const Descriptor held = openFolder(into.get(), name.c_str());
        if (!inner || !held) return errno;
        if (int err = hold(inner, held, depth - 1)) return err;
    }
    return 0;
}

// Whether the entry at path is the file held, still in its place.
bool stillThere(const stdfs::path& path, const struct stat& held) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino;
}

// Takes out of `held` (the entry's copy of the folder at original) what is
// still in place after the deletion; true when nothing is left in it.
bool settle(const Descriptor& held, const stdfs::path& original) {
    std::vector<std::string> names;
    if (namesIn(held, names) != 0) return false;
    std::size_t kept = names.size();
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(held.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        bool gone = false;
        if (S_ISDIR(st.st_mode)) {
            // A folder still in place whose files all stayed was not deleted;
            // one that is gone was, empty or not.
            const Descriptor inner = openFolder(held.get(), name.c_str());
            struct stat there;
            const bool folderThere = ::lstat((original / name).c_str(), &there) == 0 && S_ISDIR(there.st_mode);
            if (inner && settle(inner, original / name) && folderThere)
                gone = ::unlinkat(held.get(), name.c_str(), AT_REMOVEDIR) == 0;
        } else if (stillThere(original / name, st)) {
            gone = ::unlinkat(held.get(), name.c_str(), 0) == 0;
        }
        if (gone) --kept;
    }
    return kept == 0;
}

// Empties a folder of the entry that held files before the deletion ran.
void empty(const Descriptor& folder) {
    std::vector<std::string> names;
    if (namesIn(folder, names) != 0) return;
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (const Descriptor inner = openFolder(folder.get(), name.c_str())) empty(inner);
            ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder.get(), name.c_str(), 0);
        }
    }
}

fs::Error failure(int err, const stdfs::path& path) {
    return fs::Error{fs::ErrorCode::IoError, "move to the trash", path.string(), std::strerror(err)};
}

}  // namespace

fs::Status Trash::deleteKeepingInTrash(const stdfs::path& folder, int depth,
                                       const std::function<void()>& deletion) const {
    // The entry's Path names the folder itself, with no link on its way.
    std::error_code ec;
    const stdfs::path parent = stdfs::canonical(stdfs::absolute(folder, ec).parent_path(), ec);
    if (ec) {
        deletion();
        return failure(ec.value(), folder);
    }
    const stdfs::path original = parent / folder.filename();
    const Descriptor source = openFolder(AT_FDCWD, original.c_str());
    if (!source) {
        const int err = errno;
        deletion();
        return failure(err == ELOOP ? ENOTDIR : err, original);
    }
    auto entry = trash::makeEntry(original, dataHome_);
    if (!entry) {
        deletion();
        return entry.error();
    }
    const Descriptor held = openFolder(entry->files.get(), entry->name.c_str());
    struct stat st;
    int err = held && ::fstat(source.get(), &st) == 0 ? 0 : errno;
    if (!err && ::fchmod(held.get(), (st.st_mode & 07777) | S_IRWXU) != 0) err = errno;
    if (!err) err = hold(source, held, depth);
    if (err) {
        if (held) empty(held);
        trash::dropEntry(*entry);
        deletion();
        return failure(err, entry->trash);
    }

    deletion();

    struct stat there;
    const bool folderThere = ::lstat(original.c_str(), &there) == 0 && S_ISDIR(there.st_mode);
    if (settle(held, original) && folderThere) trash::dropEntry(*entry);
    return {};
}

}  // namespace vistrel
