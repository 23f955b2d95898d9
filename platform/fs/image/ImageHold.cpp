/*
 * Finds the FAT volume of one partition, opens turns on the shared disk and runs mtools steps at
 * that volume's offset. A read ahead goes another way: lockAhead takes a lock of its own, outside
 * the disk's turns, and looked must follow before anything is written. From there endAhead lets
 * the lock go after a read, while keepAhead hands it to the disk for a run of changes.
 */
#include "platform/fs/image/ImageHold.h"

#include <utility>

namespace vistrel::fs {

ImageHold::ImageHold(std::shared_ptr<ImageDisk> disk, int partition, ToolLimits limits)
    : image_(disk->image()), partition_(partition), disk_(std::move(disk)), tools_(limits) {
    // Shares ownership of the whole disk while pointing at its view, so the disk lives as long as
    // view_ does.
    if (disk_->view()) view_ = std::shared_ptr<RawView>(disk_, disk_->view());
}

Result<FatVolume> ImageHold::volume() {
    // A failure is kept too: later calls get the same error without searching again.
    if (volume_) return *volume_;
    // The view may be at work for another drive's read ahead.
    if (view_) disk_->settleAll();
    if (!view_) {
        volume_ = findFatVolume(image_, partition_);
    } else if (auto recorded = disk_->recordedVolume(partition_)) {
        volume_ = *recorded;  // the view is first started when the disk is used
        disk_->noteVolume(partition_, *recorded);
    } else if (auto disk = view_->file(); !disk) {
        volume_ = Result<FatVolume>(disk.error());
    } else {
        volume_ = findFatVolume(*disk, partition_, image_);
        if (*volume_) disk_->noteVolume(partition_, **volume_);
    }
    return *volume_;
}

Result<ImageHold::Turn> ImageHold::turn(const Place& place, Mode mode) {
    disk_->settleAll();
    auto found = volume();
    if (!found) return found.error();
    if (Status begun = disk_->begin(mode, place); !begun) return begun.error();
    return Turn(*disk_);
}

std::vector<ToolRun> ImageHold::run(const std::vector<ToolStep>& steps) const {
    return tools_.run(diskFd(), found().offset, steps);
}

ToolRun ImageHold::run(const ToolStep& one) const { return tools_.run(diskFd(), found().offset, one); }

std::vector<ToolRun> ImageHold::runOn(int fd, const std::vector<ToolStep>& steps) const {
    return tools_.run(fd, found().offset, steps);
}

ImageHold::AheadLock ImageHold::lockAhead(bool forChanges) const {
    AheadLock ahead;
    auto lock = ImageLock::takeUnlooked(image_, forChanges ? Mode::Write : Mode::Read, disk_->lockWait());
    if (!lock) {
        ahead.refused = lock.error();
        return ahead;
    }
    ahead.stamp = FileStamp::of(lock->file());
    ahead.diskFd = lock->fd();
    // Nothing is written before looked(): the look goes on beside the view's
    // start and the listing, which only read.
    if (forChanges)
        ahead.writers = std::async(std::launch::async, [image = image_, st = lock->file()] {
            return ImageLock::writers(image, st);
        });
    if (view_) {
        auto fd = view_->begin(forChanges, lock->file());
        if (!fd) {
            ahead.refused = fd.error();
            return ahead;
        }
        ahead.diskFd = *fd;
    }
    // Moved only once the view has begun: after a refusal ahead.lock stays empty and the local
    // lock goes on return.
    ahead.lock = std::move(lock.value());
    return ahead;
}

void ImageHold::looked(AheadLock& ahead) const {
    if (!ahead.writers.valid()) return;
    std::vector<pid_t> writers = ahead.writers.get();
    // The view's own daemon, started meanwhile, writes for us.
    const pid_t ours = view_ ? view_->process() : -1;
    // Without a view ours is -1, which matches no process.
    std::erase(writers, ours);
    if (writers.empty() || ahead.refused || !ahead.lock) return;
    // The first look is only a hint; this second one, told which process is ours, decides.
    ahead.refused = ImageLock::writerRefusal(image_, ahead.lock->file(), ours);
    if (ahead.refused) endAhead(ahead);
}

void ImageHold::endAhead(AheadLock& ahead) const {
    // The view ends while the image is still locked.
    if (view_) (void)view_->end();  // a read-only view wrote nothing
    ahead.lock.reset();
}

std::optional<Error> ImageHold::keepAhead(AheadLock ahead) {
    if (ahead.refused) return ahead.refused;
    // After a read the lock is already gone, so nothing is held.
    if (ahead.lock) disk_->hold(std::move(*ahead.lock), ahead.diskFd);
    return std::nullopt;
}

}  // namespace vistrel::fs
