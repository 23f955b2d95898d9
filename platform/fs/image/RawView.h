#pragma once
// The bytes of a disk image as a plain disk, for an image whose file holds
// them in a format of its own: another piece makes them readable as a file
// (platform/fs/image/view), and the image drive reads and writes that file while
// it takes its turns on the image file itself.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>

#include "platform/fs/Result.h"

namespace vistrel::fs {

class RawView {
public:
    virtual ~RawView() = default;
    // A path at which the disk can be read now; an error says what is missing.
    virtual Result<std::filesystem::path> file() = 0;
    // For a turn on the image, whose lock the drive holds (image: the image
    // file as the lock saw it): an open descriptor of the disk, writable for
    // changes, valid until end().
    virtual Result<int> begin(bool forChanges, const struct stat& image) = 0;
    // The turn is over: what it wrote is in the image file, or the error
    // says why it may not be.
    virtual Status end() = 0;
    // The program of ours that serves the view and so has the image open
    // for writing (a QEMU daemon), or -1.
    virtual pid_t process() const { return -1; }
};

}  // namespace vistrel::fs
