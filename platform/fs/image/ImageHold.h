#pragma once
// One image drive's hold on its disk image: the FAT volume of its partition,
// found once; the turns its operations take on the image, shared with the
// other drives on the same disk (ImageDisk); the descriptors a turn reads and
// writes and the mtools steps run on them; and the lock a read ahead takes in
// the background, which a run of changes then keeps.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/image/DiskImage.h"
#include "platform/fs/image/ImageDisk.h"
#include "platform/fs/image/ImageLock.h"
#include "platform/fs/image/Mtools.h"

namespace vistrel::fs {

class ImageHold {
public:
    using Mode = ImageLock::Mode;

    ImageHold(std::shared_ptr<ImageDisk> disk, int partition, ToolLimits limits);

    // One operation's turn on the image, or its part of the turn at work
    // (ImageDisk::begin); ended when it goes.
    class Turn {
    public:
        explicit Turn(ImageDisk& disk) : disk_(&disk) {}
        Turn(Turn&& other) noexcept : disk_(std::exchange(other.disk_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (disk_) disk_->end();
        }

    private:
        ImageDisk* disk_;
    };
    // What every drive on the disk read ahead is taken first: a refusal read
    // ahead comes again, and is told, as the turn's own.
    Result<Turn> turn(const Place& place, Mode mode);

    // The volume of the partition, looked for on first use.
    Result<FatVolume> volume();
    // The volume found; only once volume() is ok.
    const FatVolume& found() const { return volume_->value(); }

    ImageDisk& disk() { return *disk_; }
    const std::filesystem::path& image() const { return image_; }
    int partition() const { return partition_; }
    // Whether the disk is read through a view rather than as the image file.
    bool viewed() const { return view_ != nullptr; }
    const ToolLimits& limits() const { return tools_.limits(); }
    // The image file, locked for the turn.
    int lockFd() const { return disk_->lockFd(); }
    // The disk the turn reads and writes: the image file, or its view.
    int diskFd() const { return disk_->diskFd(); }

    // Steps run on the volume under the present turn.
    ToolRun run(const ToolStep& step) const;
    std::vector<ToolRun> run(const std::vector<ToolStep>& steps) const;
    // The same on the disk open as fd, for a lock that is not the turn's yet.
    std::vector<ToolRun> runOn(int fd, const std::vector<ToolStep>& steps) const;

    // The image locked for a read ahead, and the disk it reads.
    struct AheadLock {
        std::optional<ImageLock> lock;
        std::optional<Error> refused;  // why the lock or the view could not be had
        int diskFd = -1;
        FileStamp stamp;  // the image file as the lock saw it
        // For changes: the look for programs writing to the image without a
        // lock, going on beside the view's start and the read ahead.
        std::future<std::vector<pid_t>> writers;
    };
    // Locks the image as a change or a read would, waiting as they wait, and
    // begins the view; safe on another thread once volume() is ok.
    AheadLock lockAhead(bool forChanges) const;
    // The look for writers is over: a writer found refuses the lock ahead,
    // which is then let go of.
    void looked(AheadLock& ahead) const;
    // A read ahead for a read is over: the view's turn ends, the lock goes.
    void endAhead(AheadLock& ahead) const;
    // A read ahead for changes is taken: the disk holds its lock for the run
    // from now. A refusal comes back as it is.
    std::optional<Error> keepAhead(AheadLock ahead);

private:
    std::filesystem::path image_;
    int partition_;
    std::shared_ptr<ImageDisk> disk_;
    std::shared_ptr<RawView> view_;  // the disk's view, when it has one
    Mtools tools_;
    std::optional<Result<FatVolume>> volume_;
};

}  // namespace vistrel::fs
