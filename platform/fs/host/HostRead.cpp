#include "platform/fs/host/HostRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vistrel::fs {

std::optional<std::string> readAll(int fd, std::size_t sizeHint) {
    std::string content(sizeHint + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) content.resize(content.size() * 2);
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
    const int error = errno;
    ::close(fd);
    errno = error;
    return text;
}

std::string readSettingsFile(const std::filesystem::path& file) { return readHostFile(file).value_or(std::string()); }

}  // namespace vistrel::fs
