/*
 * Reads whole host files through raw descriptors, reporting failure as an empty optional plus
 * errno. readSettingsFile drops that distinction and makes each failure an empty text.
 */
#include "platform/fs/host/HostRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

std::optional<std::string> readHostFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            errno = EISDIR;
        else
            text = readAll(fd, std::size_t(st.st_size));
    }
    // close may overwrite errno, which the caller needs.
    const int error = errno;
    ::close(fd);
    errno = error;
    return text;
}

std::string readSettingsFile(const std::filesystem::path& file) { return readHostFile(file).value_or(std::string()); }

}  // namespace vistrel::fs
