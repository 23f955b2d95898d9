#include "platform/fs/host/HostTempFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <utility>

#include "platform/process/Owner.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kPrefix = ".vistrel-", kSuffix = ".tmp";

bool hexDigits(std::string_view s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A copy cut short by a kill or a power cut leaves its unfinished file under
// its temporary name, which names the process that made it. One whose
// process has ended is cleared by the next copy into its folder; one whose
// process still runs may be a copy at work and stays. A name from before
// owners were written into names is cleared once it has not been written to
// for this long.
constexpr std::time_t kStaleTemporarySeconds = 10 * 60;

void clearStaleTemporaries(const stdfs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!hostTemporaryName(name)) continue;
        const stdfs::path file = folder / entry->d_name;
        struct stat st;
        if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        const bool stale = middle.size() == 16 ? now - st.st_mtime > kStaleTemporarySeconds
                                               : process::ownerGone(middle.substr(0, middle.size() - 17)) == true;
        if (stale) ::unlink(file.c_str());
    }
    ::closedir(dir);
}

}  // namespace

bool hostTemporaryName(std::string_view name) {
    if (name.size() < kPrefix.size() + 16 + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    const std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (middle.size() == 16) return hexDigits(middle);  // made before names carried their owner
    // "<owner>-<random>"
    return middle.size() > 17 && middle[middle.size() - 17] == '-' && hexDigits(middle.substr(middle.size() - 16)) &&
           process::ownerGone(middle.substr(0, middle.size() - 17)).has_value();
}

std::filesystem::path temporaryFolder() {
    // A TMPDIR that names no folder (a typo, a folder since removed) is passed over, as mktemp does.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') {
        struct stat st;
        if (::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) return tmp;
    }
    return "/tmp";
}

int HostTempFile::create(const stdfs::path& folder) {
    clearStaleTemporaries(folder);
    const std::string owner = process::ownerTag();
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
        stdfs::path candidate = folder / (std::string(kPrefix) + owner + "-" + hex + std::string(kSuffix));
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

int HostTempFile::commit(const stdfs::path& target, Flush flush) {
    if (flush == Flush::ToDisk && ::fsync(fd_) != 0) return errno;
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return errno;
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    if (flush == Flush::Later) return 0;
    if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int writeWholeFile(const stdfs::path& file, std::string_view bytes, HostTempFile::Flush flush) {
    HostTempFile temp;
    if (int err = temp.create(file.has_parent_path() ? file.parent_path() : stdfs::path("."))) return err;
    if (int err = temp.write(bytes.data(), bytes.size())) return err;
    return temp.commit(file, flush);
}

void HostTempFile::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace vistrel::fs
