#include "platform/fs/host/HostRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/fs/Drive.h"

namespace vistrel::fs {

std::optional<std::string> readAll(int fd, std::size_t sizeHint) {
    // A file past the cap, or one that grows past it as it is read (a device
    // such as /dev/zero says it is empty), is never taken into memory.
    if (sizeHint > kMaxReadBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    // For a 10-byte file the buffer holds 11, so the second read has room to return 0 and the end
    // is seen without growing.
    std::string content(sizeHint + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (done > kMaxReadBytes) {
                errno = EFBIG;
                return std::nullopt;
            }
            // Growth stops one byte past the cap: filling that byte proves the file too large,
            // while a file of exactly kMaxReadBytes still passes.
            content.resize(std::min<std::size_t>(content.size() * 2, kMaxReadBytes + 1));
        }
        const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += std::size_t(n);
    }
    content.resize(done);
    return content;
}

std::string notAPlainFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (!S_ISREG(mode) && !S_ISDIR(mode)) return "it is no file";
    return {};
}

int openPlainFile(const std::filesystem::path& file, std::string& notAFile, int flags) {
    notAFile.clear();
    // Looked at before it is opened: opening a FIFO waits for its writer, a device's driver may act.
    struct stat st {};
    const bool noFollow = (flags & O_NOFOLLOW) != 0;
    if ((noFollow ? ::lstat(file.c_str(), &st) : ::stat(file.c_str(), &st)) != 0) return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !(noFollow && S_ISLNK(st.st_mode))) {
        notAFile = notAPlainFile(st.st_mode);
        return -1;
    }
    // Something else put in its place meanwhile is never waited on either.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | flags);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        notAFile = S_ISDIR(st.st_mode) ? std::string() : notAPlainFile(st.st_mode);
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<std::string> readHostFile(const std::filesystem::path& file) {
    std::string notAFile;
    const int fd = openPlainFile(file, notAFile);
    if (fd < 0) {
        if (!notAFile.empty()) errno = EINVAL;
        return std::nullopt;
    }
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0) text = readAll(fd, std::size_t(st.st_size));
    const int error = errno;
    ::close(fd);
    errno = error;
    return text;
}

std::string readSettingsFile(const std::filesystem::path& file) { return readHostFile(file).value_or(std::string()); }

}  // namespace vistrel::fs
