#include "library/state/FolderWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vistrel {

namespace {

// One program writes the folder at a time, so one name beside each file serves.
constexpr std::string_view kTemporarySuffix = ".writing";

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return 0;
}

}  // namespace

bool FolderWrites::temporary(std::string_view name) { return name.ends_with(kTemporarySuffix); }

int FolderWrites::write(const std::string& name, std::string_view bytes) {
    const std::filesystem::path file = folder_ / name;
    const std::filesystem::path temporary = folder_ / (name + std::string(kTemporarySuffix));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    // The data on disk before the name points at it: a crash leaves the old file or the new one.
    int err = writeAll(fd, bytes);
    if (err == 0 && ::fdatasync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        return err;
    }
    unsynced_ = true;
    return 0;
}

void FolderWrites::sync() {
    if (!unsynced_) return;
    if (const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    unsynced_ = false;
}

}  // namespace vistrel
