#include "platform/fs/host/HostTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// A copy cut short by a kill or a power cut leaves its unfinished file under
// its temporary name. One that has not been written to for this long belongs
// to no copy at work any more; the next copy into its folder clears it away.
constexpr std::time_t kStaleTemporarySeconds = 10 * 60;

void clearStaleTemporaries(const stdfs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!hostTemporaryName(entry->d_name)) continue;
        const stdfs::path file = folder / entry->d_name;
        struct stat st;
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleTemporarySeconds)
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

}  // namespace

bool hostTemporaryName(std::string_view name) {
    constexpr std::string_view prefix = ".vistrel-", suffix = ".tmp";
    if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    return name.substr(prefix.size(), 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int HostTempFile::create(const stdfs::path& folder) {
    clearStaleTemporaries(folder);
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".vistrel-%016llx.tmp", static_cast<unsigned long long>(random()));
        stdfs::path candidate = folder / name;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int HostTempFile::write(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

int HostTempFile::commit(const stdfs::path& target) {
    if (::fsync(fd_) != 0) return errno;
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return errno;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int writeWholeHostFile(const stdfs::path& file, std::string_view bytes) {
    HostTempFile temp;
    int err = temp.create(file.parent_path());
    if (err == 0) err = temp.write(bytes.data(), bytes.size());
    if (err == 0) err = temp.commit(file);
    return err;
}

void HostTempFile::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace vistrel::fs
