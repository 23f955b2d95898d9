/*
 * Checks the FAT volume inside a disk image with fsck.fat and repairs it by way of a copy. The
 * volume's bytes are copied to an unnamed temporary file, fsck.fat works on that file alone, and
 * its exit code decides what follows. Only after it reports repairs are copy and image compared,
 * and the blocks that differ written back at the volume's place in the image. A check that fails
 * or runs out of time therefore leaves the image as it was.
 */
#include "platform/fs/image/ImageRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostTempFile.h"
#include "platform/process/Process.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// Closes its descriptor on every way out of a function; -1 stands for none. It cannot be copied,
// as two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// An unnamed file (gone when closed) in folder; -1 where there can be none.
int unnamedFile(const stdfs::path& folder) { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); }

// One pread may return less than asked for, so it goes on from where the last one stopped. The end
// of the file before size bytes counts as failure.
bool readWhole(int fd, char* data, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n, size -= std::size_t(n), at += n;
    }
    return true;
}

bool writeWhole(int fd, const char* data, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n, size -= std::size_t(n), at += n;
    }
    return true;
}

// Copies size bytes of from at offset to the start of to; errno on failure.
int copyRange(int from, std::uint64_t offset, int to, std::uint64_t size) {
    // copy_file_range moves both offsets on by what it copied, so the copy by hand below takes
    // over exactly where the kernel stopped.
    loff_t in = loff_t(offset), out = 0;
    std::uint64_t left = size;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, left, 0);
        if (n > 0) {
            left -= std::uint64_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return EIO;  // the image ended early
        // These errors mean that the kernel cannot copy between these two files, for instance
        // across file systems; others, such as a full disk, are final.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        // No copy in the kernel between these two: by hand.
        std::vector<char> buffer(1 << 20);
        while (left > 0) {
            const std::size_t chunk = std::size_t(std::min<std::uint64_t>(left, buffer.size()));
            if (!readWhole(from, buffer.data(), chunk, off_t(in)) || !writeWhole(to, buffer.data(), chunk, off_t(out)))
                return errno ? errno : EIO;
            in += loff_t(chunk), out += loff_t(chunk), left -= chunk;
        }
    }
    return 0;
}

// fsck.fat's lines that tell what it found and did, without its greeting,
// its summary and its own "Performing changes.".
std::string account(const std::string& out) {
    std::string what;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        // A last line without a line break still counts.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (line.empty() || line.starts_with("fsck.fat ") || line == "Performing changes." ||
            line.find(" files, ") != std::string::npos)
            continue;
        // The lines kept are joined by one space into a single text.
        what += (what.empty() ? "" : " ") + line;
    }
    return what;
}

}  // namespace

// The copy holds the volume alone, its first byte at 0, whatever the offset in the image. The
// caller owns the descriptor returned and must close it; on -1, errno tells why.
int copyOfVolume(const stdfs::path& image, int imageFd, const FatVolume& volume) {
    int copy = unnamedFile(image.parent_path());
    // The image's folder may not be writable, or its file system may have no unnamed files; the
    // temporary folder is tried then.
    if (copy < 0) copy = unnamedFile(temporaryFolder());
    if (copy < 0) return -1;
    if (int err = copyRange(imageFd, volume.offset, copy, volume.size)) {
        ::close(copy);
        // Set after the close, which may change errno itself.
        errno = err;
        return -1;
    }
    return copy;
}

Result<VolumeRepair> repairVolume(const stdfs::path& image, int imageFd, const FatVolume& volume,
                                  std::chrono::milliseconds timeLimit) {
    const char* op = "check disk image";
    // Used for failures up to the end of the check, when nothing has been written to the image
    // yet.
    auto cannot = [&](const std::string& why) {
        return Error{ErrorCode::IoError, op, image.string(), "its file system could not be checked: " + why};
    };
    const auto fsck = process::findProgram("fsck.fat");
    if (!fsck) return cannot("fsck.fat is not installed (it comes with the dosfstools package)");

    Fd copy(copyOfVolume(image, imageFd, volume));
    if (copy.get() < 0) return cannot(std::string("no copy of it could be made: ") + std::strerror(errno));

    process::Launch launch;
    // With -a fsck.fat repairs without asking. The copy has no name, so it is reached through
    // descriptor 3, as which it is passed below.
    launch.argv = {fsck->string(), "-a", "/dev/fd/3"};
    // The C locale keeps the messages untranslated, and account() knows the lines to drop by their
    // English words.
    launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
    launch.timeLimit = timeLimit;
    launch.passFiles.push_back({copy.get(), 3});
    const process::Run run = process::run(launch);
    // 0: nothing to repair; 1: errors were found and repaired.
    if (run.end != process::Run::End::Exited || (run.code != 0 && run.code != 1))
        return cannot("fsck.fat " + (run.err.empty() ? run.ending() : run.err.substr(0, run.err.find('\n'))));
    VolumeRepair repair;
    repair.what = account(run.out);
    // What fsck.fat said is returned here too, with changed left as it was.
    if (run.code == 0) return repair;

    // What fsck.fat changed goes back to the image, block by block.
    const std::string self = "/proc/self/fd/" + std::to_string(imageFd);
    // Opening through /proc gives a separate open file on the very same image, even if its path
    // has since been renamed, and with write access though imageFd may lack it. Closing it leaves
    // an open-file-description lock held through imageFd in place.
    Fd write(::open(self.c_str(), O_WRONLY | O_CLOEXEC));
    if (write.get() < 0) return hostError(errno, op, image.string());
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<char> was(kBlock), now(kBlock);
    for (std::uint64_t at = 0; at < volume.size; at += kBlock) {
        // The last block may be short: a volume of 100 KiB is compared as 64 KiB and 36 KiB, so
        // nothing past its end is touched.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(kBlock, volume.size - at));
        // The same block lies at different places in the two files: for a volume at offset 32256,
        // the block at 65536 of the copy is at 97792 of the image.
        if (!readWhole(imageFd, was.data(), n, off_t(volume.offset + at)) || !readWhole(copy.get(), now.data(), n, off_t(at)))
            return hostError(errno ? errno : EIO, op, image.string());
        // Equal blocks are not written, so changed stays false if the copy ends up the same as the
        // image.
        if (std::memcmp(was.data(), now.data(), n) == 0) continue;
        if (!writeWhole(write.get(), now.data(), n, off_t(volume.offset + at)))
            return hostError(errno ? errno : EIO, op, image.string());
        repair.changed = true;
    }
    // Success is reported only once the kernel has flushed the blocks written.
    if (::fsync(write.get()) != 0) return hostError(errno, op, image.string());
    return repair;
}

}  // namespace vistrel::fs
