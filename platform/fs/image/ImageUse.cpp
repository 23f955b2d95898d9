#include "platform/fs/image/ImageUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

bool isNumber(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

std::string programName(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "a program" : name;
}

// The access mode of an open file from /proc/PID/fdinfo/FD ("flags: 0100002").
bool openForWriting(const std::string& pid, const char* fd) {
    std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
    std::string word;
    while (info >> word) {
        if (word != "flags:") continue;
        std::string octal;
        info >> octal;
        return (std::strtoul(octal.c_str(), nullptr, 8) & O_ACCMODE) != O_RDONLY;
    }
    return false;
}

struct Holder {
    std::string pid, name;
    bool writing = false;
};

// The user's processes (ours aside) that have image open, a writer first.
std::optional<Holder> findHolder(const struct stat& image) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return std::nullopt;
    const std::string self = std::to_string(::getpid());
    const uid_t uid = ::getuid();
    std::optional<Holder> found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!isNumber(pid) || pid == self) continue;
        const std::string fdFolder = "/proc/" + pid + "/fd";
        struct stat owner;
        if (::stat(("/proc/" + pid).c_str(), &owner) != 0 || owner.st_uid != uid) continue;
        DIR* fds = ::opendir(fdFolder.c_str());
        if (!fds) continue;  // not ours to read
        while (const dirent* fd = ::readdir(fds)) {
            if (!isNumber(fd->d_name)) continue;
            struct stat st;
            // stat through the link: the same file even when reached by another path.
            if (::stat((fdFolder + "/" + fd->d_name).c_str(), &st) != 0 || st.st_dev != image.st_dev ||
                st.st_ino != image.st_ino)
                continue;
            const bool writing = openForWriting(pid, fd->d_name);
            if (!found || (writing && !found->writing)) found = Holder{pid, programName(pid), writing};
            if (writing) break;
        }
        ::closedir(fds);
        if (found && found->writing) break;
    }
    ::closedir(proc);
    return found;
}

}  // namespace

std::optional<std::string> imageInUse(const stdfs::path& image, bool lookForWriters) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;  // the write that follows reports why it cannot open it
    struct stat st {};
    bool locked = false;
    const bool known = ::fstat(fd, &st) == 0;
    if (known) {
        // Any lock on any byte would conflict with a write lock on the whole
        // file; the open-file-description query also sees POSIX locks.
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    ::close(fd);

    // The processes are looked through for a writer when asked, and always
    // to name who holds a lock.
    const auto holder = known && (lookForWriters || locked) ? findHolder(st) : std::nullopt;
    if (holder && holder->writing)
        return "it is open for writing in " + holder->name + " (process " + holder->pid + ")";
    if (locked) {
        if (holder) return "it is locked by " + holder->name + " (process " + holder->pid + ")";
        return "another program has locked it (a virtual machine running on it?)";
    }
    return std::nullopt;
}

}  // namespace vistrel::fs
