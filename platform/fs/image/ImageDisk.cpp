#include "platform/fs/image/ImageDisk.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace vistrel::fs {

ImageDisk::ImageDisk(std::filesystem::path image, std::chrono::milliseconds lockWait, std::shared_ptr<RawView> view)
    : image_(std::move(image)), lockWait_(lockWait), view_(std::move(view)) {}

ImageDisk::~ImageDisk() {
    if (view_) view_->end();  // while the image is still ours
}

void ImageDisk::join(Sharer* drive) { drives_.push_back(drive); }

void ImageDisk::leave(Sharer* drive) {
    std::erase(drives_, drive);
    if (readingAhead_ == drive) readingAhead_ = nullptr;
}

void ImageDisk::settleAll() {
    for (Sharer* drive : std::vector<Sharer*>(drives_)) drive->settle();
}

Status ImageDisk::begin(Mode mode, const Place& place) {
    settleAll();
    if (held_ || (depth_ > 0 && (own_.mode() == Mode::Write || mode == Mode::Read))) {
        ++depth_;
        return {};
    }
    if (depth_ > 0) return place.error(ErrorCode::IoError, "a change was asked for within a read of the disk image");
    auto lock = ImageLock::take(image_, mode, lockWait_);
    if (!lock) {
        const Error& e = lock.error();
        if (e.operation != "use disk image" || e.code != ErrorCode::AccessDenied) return e;
        return place.error(ErrorCode::AccessDenied, "the disk image " + image_.string() + " is in use: " + e.reason +
                                                        (mode == Mode::Write ? "; nothing was written" : ""));
    }
    if (view_) {
        auto fd = view_->begin(mode == Mode::Write, lock->file());
        if (!fd) return fd.error();
        viewFd_ = *fd;
    }
    own_ = std::move(lock.value());
    depth_ = 1;
    return {};
}

void ImageDisk::end() {
    if (--depth_ > 0) return;
    FileStamp before, after;
    bool known = false;
    if (view_ && held_) {
        ::fsync(viewFd_);
    } else if (view_) {
        // What the view kept back reaches the image file now: a stamp that
        // matched a drive's tree before matches it after.
        struct stat was {}, now {};
        known = ::fstat(lockFd(), &was) == 0;
        view_->end();
        viewFd_ = -1;
        known = known && ::fstat(lockFd(), &now) == 0;
        before = FileStamp::of(was);
        after = FileStamp::of(now);
    }
    for (Sharer* drive : std::vector<Sharer*>(drives_)) drive->turnEnded(before, after, known);
    own_.release();
}

void ImageDisk::hold(ImageLock lock, int viewFd) {
    held_ = std::move(lock);
    viewFd_ = viewFd;
}

bool ImageDisk::claimReadAhead(const Sharer* drive) {
    if (readingAhead_ && readingAhead_ != drive) return false;
    readingAhead_ = drive;
    return true;
}

void ImageDisk::readAheadTaken(const Sharer* drive) {
    if (readingAhead_ == drive) readingAhead_ = nullptr;
}

}  // namespace vistrel::fs
