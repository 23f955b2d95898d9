/*
 * Routes hidden, system and archive to one of two stores, the FAT directory entry or the extended
 * attribute, by the file system a path lies on. read and write go through the onFat, getFat and
 * setFat members, which default to the free functions here, and open the file only on the FAT
 * branch.
 */
#include "platform/fs/host/DosAttributeCalls.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/host/DosAttributes.h"

namespace vistrel::fs {
namespace {

constexpr unsigned kKept = kDosHidden | kDosSystem | kDosArchive;

// An open file for the ioctls: read access is enough for both of them.
class OpenFile {
public:
    explicit OpenFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool onFatFileSystem(const char* path) {
    struct statfs st;
    return ::statfs(path, &st) == 0 && st.f_type == MSDOS_SUPER_MAGIC;
}

int getFatAttributes(int fd, std::uint32_t& bits) { return ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits) == 0 ? 0 : errno; }

int setFatAttributes(int fd, std::uint32_t bits) { return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &bits) == 0 ? 0 : errno; }

unsigned DosAttributeCalls::read(const char* path, bool fat) const {
    if (!fat) return readDosAttrib(path);
    OpenFile file(path);
    std::uint32_t bits = 0;
    // A file that cannot be opened or queried reads as 0, the same as one with no attributes.
    if (file.fd() < 0 || getFat(file.fd(), bits) != 0) return 0;
    return bits & kKept;
}

int DosAttributeCalls::write(const char* path, unsigned bits) const {
    if (!onFat(path)) return writeDosAttrib(path, bits);
    OpenFile file(path);
    if (file.fd() < 0) return errno;
    // The entry's other bits (read-only, folder) stay as they are.
    std::uint32_t now = 0;
    if (int err = getFat(file.fd(), now)) return err;
    // With now 0x21 and bits 0x2, 0x21 & ~0x26 leaves 0x01 and the result is 0x03: archive goes,
    // hidden comes, read-only stays.
    return setFat(file.fd(), (now & ~kKept) | (bits & kKept));
}

}  // namespace vistrel::fs
