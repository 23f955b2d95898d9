#include "platform/fs/image/ImageUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/process/UserProcesses.h"
#include "platform/text/Ascii.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;


std::string readSmall(int dir, const char* name) {
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[4096];
    std::string text;
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    ::close(fd);
    return text;
}

// The value after "key:\t" in fdinfo text, as an unsigned number in base.
std::optional<unsigned long long> field(std::string_view text, std::string_view key, int base) {
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string_view::npos) {
        if (at == 0 || text[at - 1] == '\n') break;
        at += key.size();
    }
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t pos = at + key.size();
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value, base);
    if (error != std::errc()) return std::nullopt;
    return value;
}

// The device of mount id mount as process pid sees its mounts.
std::optional<dev_t> mountDevice(const std::string& pid, unsigned long long mount) {
    std::ifstream in("/proc/" + pid + "/mountinfo");
    std::string id, parent, device;
    std::string rest;
    while (in >> id >> parent >> device) {
        std::getline(in, rest);
        if (id != std::to_string(mount)) continue;
        unsigned major = 0, minor = 0;
        const std::size_t colon = device.find(':');
        if (colon == std::string::npos) return std::nullopt;
        std::from_chars(device.data(), device.data() + colon, major);
        std::from_chars(device.data() + colon + 1, device.data() + device.size(), minor);
        return makedev(major, minor);
    }
    return std::nullopt;
}

// The full name of process pid's program: its command line's first word, or
// its executable's name (the kernel keeps only 15 characters of it as its name).
std::string programName(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string arguments = process::commandLine(pid);
    std::string first = arguments.substr(0, arguments.find('\0'));
    if (first.empty()) {
        std::error_code ec;
        first = stdfs::read_symlink(folder + "/exe", ec).string();
    }
    if (first.empty()) {
        std::ifstream comm(folder + "/comm");
        std::getline(comm, first);
    }
    const std::string name = stdfs::path(first).filename().string();
    return name.empty() ? "a program" : name;
}

}  // namespace

int lockOpenFlags() { return O_RDWR | O_APPEND; }

std::optional<ImageUser> imageUser(const stdfs::path& image, dev_t device, ino_t inode,
                                   const std::function<bool(const ImageUser&)>& wanted) {
    std::error_code ec;
    const stdfs::path real = stdfs::weakly_canonical(image, ec);
    // The name an open file's link ends in, read without touching the file:
    // only a file of that name is looked at more closely.
    const std::string names[] = {"/" + image.filename().string(), "/" + real.filename().string()};
    std::optional<ImageUser> found;
    process::forEachUserProcess([&](pid_t id) {
        const std::string pid = std::to_string(id);
        const std::string folder = "/proc/" + pid;
        const int fdDir = ::open((folder + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0) return true;  // not ours to read
        DIR* fds = ::fdopendir(fdDir);
        if (!fds) {
            ::close(fdDir);
            return true;
        }
        const int infoDir = ::open((folder + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (const dirent* fd = ::readdir(fds)) {
            if (!text::allDigits(fd->d_name) || infoDir < 0) continue;
            char target[4096];
            const ssize_t length = ::readlinkat(fdDir, fd->d_name, target, sizeof target - 1);
            if (length <= 0) continue;
            const std::string_view link(target, std::size_t(length));
            if (!link.ends_with(names[0]) && !link.ends_with(names[1])) continue;
            const std::string info = readSmall(infoDir, fd->d_name);
            if (field(info, "ino:", 10) != std::optional<unsigned long long>(inode)) continue;
            // The same inode number on the same device: the mount's device, or
            // the same path where the mount cannot be told (a btrfs subvolume).
            const auto mount = field(info, "mnt_id:", 10);
            const auto dev = mount ? mountDevice(pid, *mount) : std::nullopt;
            if (dev != std::optional<dev_t>(device) && link != real.string()) continue;
            const auto flags = field(info, "flags:", 8).value_or(0);
            ImageUser user;
            user.pid = id;
            user.ours = (flags & (O_ACCMODE | O_APPEND)) == unsigned(lockOpenFlags());
            user.writing = (flags & O_ACCMODE) != O_RDONLY && !user.ours;
            user.locking = info.find("\nlock:") != std::string::npos;
            if (wanted(user)) {
                user.program = programName(user.pid);
                found = std::move(user);
                break;
            }
        }
        if (infoDir >= 0) ::close(infoDir);
        ::closedir(fds);
        return !found;
    });
    return found;
}

}  // namespace vistrel::fs
