/*
 * Writes the bytes to a new, randomly named file in the target's own folder, syncs and closes it,
 * then renames it over the target, removing it and returning the first error's text if a step
 * fails.
 */
#include "cli/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vistrel::cli {

std::optional<std::string> writeWholeFile(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".vistrel-%016llx.tmp", static_cast<unsigned long long>(random()));
        temporary = folder / name;
        // Mode 0666 so that the umask gives the file its usual permissions.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another draw; any other error would meet the next name too.
        if (fd < 0 && errno != EEXIST) return std::strerror(errno);
    }
    if (fd < 0) return std::strerror(EEXIST);

    int error = 0;
    for (std::size_t done = 0; !error && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        // A short write moves done on by n alone, so the next turn sends the rest; after EINTR
        // done stays put.
        if (n > 0) done += std::size_t(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    // Closed even after an error, but an earlier error is the one told.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return std::strerror(error);
    }
    return std::nullopt;
}

}  // namespace vistrel::cli
