#pragma once
// Our programs' turns on a disk image: a lock on the image file itself, an
// open-file-description lock of the kind QEMU takes on the images it runs.
// A run of changes holds the whole file for writing: another of our programs
// waits its turn, and QEMU refuses to start on the image meanwhile. A read
// holds one byte far past the end of the file: it waits for our writers only,
// never for a virtual machine, whose locks lie on bytes near the start.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/fs/Result.h"

namespace vistrel::fs {

class ImageLock {
public:
    enum class Mode { Read, Write };

    ImageLock() = default;
    ImageLock(ImageLock&& other) noexcept;
    ImageLock& operator=(ImageLock&& other) noexcept;
    ImageLock(const ImageLock&) = delete;
    ImageLock& operator=(const ImageLock&) = delete;
    ~ImageLock() { release(); }

    // Locks image, waiting up to wait while another of our programs holds it.
    // A write is refused at once while another program holds a lock on the
    // image (a virtual machine) or has it open for writing without one (86Box,
    // PCem, DOSBox-X lock nothing). An error's reason says who holds it.
    static Result<ImageLock> take(const std::filesystem::path& image, Mode mode, std::chrono::milliseconds wait);
    // The same lock without the look for programs writing without one, for
    // a caller that looks (writerRefusal) beside other work before it writes.
    static Result<ImageLock> takeUnlooked(const std::filesystem::path& image, Mode mode, std::chrono::milliseconds wait);
    // Why a write is refused because a program (but except) has the image
    // locked as file (st) open for writing without a lock; nullopt when none has.
    static std::optional<Error> writerRefusal(const std::filesystem::path& image, const struct stat& st,
                                              pid_t except = 0);
    // The processes that have it open so, each once for each such file.
    static std::vector<pid_t> writers(const std::filesystem::path& image, const struct stat& st);

    bool held() const { return fd_ >= 0; }
    Mode mode() const { return mode_; }
    int fd() const { return fd_; }
    // The image file, as fstat saw it once it was locked.
    const struct stat& file() const { return file_; }
    void release();

private:
    int fd_ = -1;
    Mode mode_ = Mode::Read;
    struct stat file_ {};
};

}  // namespace vistrel::fs
