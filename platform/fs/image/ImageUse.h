#pragma once
// Who has a disk image open, found without touching any file the user's
// programs have open: the links in /proc/PID/fd name each open file, and for
// one named as the image /proc/PID/fdinfo gives its inode, mount and access
// mode, /proc/PID/mountinfo the mount's device. (Looking through an open file
// with stat would hang on a network mount that went away.) A hard link to the
// image under another name is not recognised.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vistrel::fs {

// The access mode our own programs open an image with to lock it for
// changes (O_RDWR | O_APPEND): a program waiting for its turn holds it open
// so, which is not a writer.
int lockOpenFlags();

// One open file of a process on the image.
struct ImageUser {
    pid_t pid = 0;
    std::string program;  // its name in full: "qemu-system-i386"
    bool writing = false;  // open for writing, other than to lock it as we do
    bool ours = false;     // opened to lock it as our programs do
    bool locking = false;  // holding a lock on it
};

// The first open file of one of the user's processes, this one aside, on the
// file (device, inode) that wanted takes; nullopt when there is none.
std::optional<ImageUser> imageUser(const std::filesystem::path& image, dev_t device, ino_t inode,
                                   const std::function<bool(const ImageUser&)>& wanted);

// Who holds image at this moment, as a reason for a message ("it is locked
// by qemu-system-i386 (process 4242)"); nullopt when nobody does. Only looks:
// takes no lock of its own (ImageLock.cpp, beside the locks it reads).
std::optional<std::string> imageInUse(const std::filesystem::path& image);

}  // namespace vistrel::fs
