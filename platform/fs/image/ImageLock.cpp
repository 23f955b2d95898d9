/*
 * Takes, waits for and explains locks on a disk image file. takeUnlooked() opens the image and
 * tries the lock until it is had, refused or out of time, and take() adds for writes a look for
 * programs that write without locking. When a lock stands in the way, its byte range tells whether
 * it counts as one of ours, which decides between waiting and refusing at once, and imageUser() is
 * asked for a program to name. imageInUse() answers the same question without taking a lock. The
 * lock lives as long as the descriptor in ImageLock, so moving the object hands the lock over and
 * release() closes it.
 */
#include "platform/fs/image/ImageLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/image/ImageUse.h"

namespace vistrel::fs {
namespace {

using Clock = std::chrono::steady_clock;

// The byte our readers lock: far past the end of any image, where no
// virtual machine locks, and inside every lock on the whole file.
constexpr off_t kReadersByte = off_t(1) << 62;

struct flock lockFor(ImageLock::Mode mode) {
    // All zero to begin with: the F_OFD_ commands demand l_pid 0, and with SEEK_SET a start and
    // length of 0 mean from the first byte without end.
    struct flock l {};
    l.l_whence = SEEK_SET;
    if (mode == ImageLock::Mode::Write) {
        l.l_type = F_WRLCK;  // the whole file, and every byte past its end
    } else {
        l.l_type = F_RDLCK;
        l.l_start = kReadersByte;
        l.l_len = 1;
    }
    return l;
}

// Whether a lock that stands in the way is one of our programs' locks.
bool oneOfOurs(const struct flock& l) {
    // A length of 0 runs without end, so a whole-file lock (0, 0) covers the readers' byte, and a
    // reader's lock (2^62, 1) does too. A lock on byte 100 of length 1 ends at 101, far short of
    // it, and is taken for a foreign one.
    return l.l_start <= kReadersByte && (l.l_len == 0 || kReadersByte < l.l_start + l.l_len);
}

std::string holderOf(const std::filesystem::path& image, const struct stat& st, bool ours) {
    // With ours false, our own programs are passed over, so that one which merely reads is not
    // blamed for a foreign lock. With ours true, whichever program holds a lock may be named.
    // Empty when none is found; callers then use general words.
    auto holder = imageUser(image, st.st_dev, st.st_ino,
                            [&](const ImageUser& u) { return u.locking && (ours || !u.ours); });
    if (!holder) return {};
    return holder->program + " (process " + std::to_string(holder->pid) + ")";
}

Error busy(const std::filesystem::path& image, std::string reason) {
    return Error{ErrorCode::AccessDenied, "use disk image", image.string(), std::move(reason)};
}

std::string duration(std::chrono::milliseconds wait) {
    // Whole seconds are cut, not rounded: 1500 ms reads "1 s", 999 ms reads "999 ms".
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    return whole >= 1 ? std::to_string(whole) + " s" : std::to_string(wait.count()) + " ms";
}

}  // namespace

std::optional<std::string> imageInUse(const std::filesystem::path& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;  // whoever uses it next says why it cannot open it
    struct stat st {};
    // The write form is probed because it conflicts with read and write locks alike, on whatever
    // bytes they lie. F_OFD_GETLK only asks, so a descriptor open for reading is enough.
    struct flock probe = lockFor(ImageLock::Mode::Write);
    const bool known = ::fstat(fd, &st) == 0;
    // The kernel overwrites probe with a lock in the way, or sets its type to F_UNLCK when there
    // is none.
    const bool locked = known && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    if (!known) return std::nullopt;
    if (locked) {
        const bool ours = oneOfOurs(probe);
        const std::string holder = holderOf(image, st, ours);
        if (ours) return (holder.empty() ? "another program" : holder) + " is using it";
        return holder.empty() ? "another program has locked it (a virtual machine running on it?)"
                              : "it is locked by " + holder;
    }
    // No lock stands in the way, but a program may still write without one.
    if (auto writer = imageUser(image, st.st_dev, st.st_ino, [](const ImageUser& u) { return u.writing; }))
        return "it is open for writing in " + writer->program + " (process " + std::to_string(writer->pid) + ")";
    return std::nullopt;
}

ImageLock::ImageLock(ImageLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mode_(other.mode_), file_(other.file_) {}

ImageLock& ImageLock::operator=(ImageLock&& other) noexcept {
    // Without this check, assigning a lock to itself would close the descriptor it is to keep.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        file_ = other.file_;
    }
    return *this;
}

void ImageLock::release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));  // the lock goes with the last descriptor of its open file
}

Result<ImageLock> ImageLock::take(const std::filesystem::path& image, Mode mode, std::chrono::milliseconds wait) {
    auto lock = takeUnlooked(image, mode, wait);
    // When a writer is found, returning the refusal destroys lock, which closes its descriptor and
    // lets the image go again.
    if (lock && mode == Mode::Write)
        if (std::optional<Error> refused = writerRefusal(image, lock->file())) return *refused;
    return lock;
}

// The default except of 0 leaves nobody out, since no process seen here has that pid.
std::optional<Error> ImageLock::writerRefusal(const std::filesystem::path& image, const struct stat& st, pid_t except) {
    // A program that writes without a lock (86Box, PCem, DOSBox-X) is looked for once we hold ours.
    if (auto writer = imageUser(image, st.st_dev, st.st_ino,
                                [except](const ImageUser& u) { return u.writing && u.pid != except; }))
        return busy(image, "it is open for writing in " + writer->program + " (process " + std::to_string(writer->pid) +
                               ")");
    return std::nullopt;
}

std::vector<pid_t> ImageLock::writers(const std::filesystem::path& image, const struct stat& st) {
    std::vector<pid_t> found;
    (void)imageUser(image, st.st_dev, st.st_ino, [&](const ImageUser& u) {
        if (u.writing) found.push_back(u.pid);
        return false;  // every one of them
    });
    return found;
}

Result<ImageLock> ImageLock::takeUnlooked(const std::filesystem::path& image, Mode mode, std::chrono::milliseconds wait) {
    ImageLock lock;
    lock.mode_ = mode;
    // The kernel grants a write lock only on a descriptor open for writing, and a read lock only
    // on one open for reading. On each error return below, the destructor of lock closes the
    // descriptor.
    lock.fd_ = ::open(image.c_str(), (mode == Mode::Write ? lockOpenFlags() : O_RDONLY) | O_CLOEXEC);
    if (lock.fd_ < 0) return hostError(errno, "open disk image", image.string());
    // Device and inode are needed already while waiting, to find the holder by them.
    if (::fstat(lock.fd_, &lock.file_) != 0) return hostError(errno, "open disk image", image.string());

    struct flock wanted = lockFor(mode);
    const auto deadline = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    while (::fcntl(lock.fd_, F_OFD_SETLK, &wanted) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return hostError(errno, "open disk image", image.string());
        // F_OFD_GETLK overwrites what it is given, so it gets a copy; wanted must stay whole for
        // the next try.
        struct flock inTheWay = wanted;
        if (::fcntl(lock.fd_, F_OFD_GETLK, &inTheWay) != 0) return hostError(errno, "open disk image", image.string());
        if (inTheWay.l_type == F_UNLCK) continue;  // gone meanwhile
        // A foreign lock is refused at once, however much of wait is left.
        if (!oneOfOurs(inTheWay)) {
            const std::string holder = holderOf(image, lock.file_, false);
            return busy(image, holder.empty() ? "another program has locked it (a virtual machine running on it?)"
                                              : "it is locked by " + holder);
        }
        // Checked after a failed try, so a wait of 0 still makes one attempt.
        if (Clock::now() >= deadline) {
            const std::string holder = holderOf(image, lock.file_, true);
            return busy(image, (holder.empty() ? "another program" : holder) + " has been changing it for more than " +
                                   duration(wait));
        }
        // The pauses run 2, 4, 8, 16, 32 and then 50 ms.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    // Read again, because a writer waited for may have changed the size and times since the first
    // look.
    if (::fstat(lock.fd_, &lock.file_) != 0) return hostError(errno, "open disk image", image.string());
    return lock;
}

}  // namespace vistrel::fs
