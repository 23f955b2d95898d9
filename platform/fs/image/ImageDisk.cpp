/*
 * Shares one disk image among several drives: one lock, one optional raw view and one record of
 * the volumes found sound. The outermost begin takes the lock, opens the view and compares the
 * image's stamp with the record; begins nested in it only raise depth_. The matching end closes
 * the view, tells each drive how the stamp moved, writes the record and lets the lock go. After
 * hold, lock and view outlast single turns until release does that closing work.
 */
#include "platform/fs/image/ImageDisk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vistrel::fs {

ImageDisk::ImageDisk(std::filesystem::path image, std::chrono::milliseconds lockWait, std::shared_ptr<RawView> view)
    : ImageDisk(std::move(image), lockWait, std::move(view), nullptr, {}) {}

// With no records folder recordFile_ stays empty and known_ lives only as long as this object.
// checkedWriteFile is given image_ because the parameter has been moved from, so image_ has to be
// declared before recordFile_.
ImageDisk::ImageDisk(std::filesystem::path image, std::chrono::milliseconds lockWait, std::shared_ptr<RawView> view,
                     std::shared_ptr<ImageChecks> checks, std::filesystem::path records)
    : image_(std::move(image)), lockWait_(lockWait), view_(std::move(view)), checks_(std::move(checks)),
      recordFile_(records.empty() ? std::filesystem::path() : checkedWriteFile(records, image_)) {}

ImageDisk::~ImageDisk() {
    if (!view_) return;
    (void)view_->end();  // while the image is still ours; nobody is left to tell of a failed flush
    // A held run's view writes what it kept only now: the record takes the image's last stamp.
    struct stat st {};
    if (held_ && recordedInRun_ && known_ && ::fstat(lockFd(), &st) == 0) {
        known_->stamp = FileStamp::of(st);
        if (!recordFile_.empty()) writeCheckedWrite(recordFile_, *known_);
    }
}

Result<DiskLayout> ImageDisk::layout() const {
    if (!view_) return readDiskLayout(image_);
    auto disk = view_->file();
    if (!disk) return disk.error();
    return readDiskLayout(*disk, image_);
}

void ImageDisk::startTurn(const FileStamp& image) {
    if (!knownRead_ && !recordFile_.empty()) known_ = readCheckedWrite(recordFile_);
    knownRead_ = true;
    // Earlier findings count only while the image's stamp equals the recorded one; after any other
    // change of stamp both the volumes and the image's own tables start as unchecked.
    const bool asLeft = known_ && known_->stamp == image;
    soundNow_ = asLeft ? known_->volumes : std::set<std::uint64_t>{};
    imageSoundNow_ = asLeft;
    // Another image can start to build on this one without altering this one's stamp, so this is
    // asked anew in each outermost turn.
    builtOnChecked_ = false;
}

// Answers from the record alone, without a lock or a view, so the stamp is taken by path. A stamp
// that differs, or a partition not in the record, gives nullopt.
std::optional<FatVolume> ImageDisk::recordedVolume(int partition) {
    if (!knownRead_ && !recordFile_.empty()) known_ = readCheckedWrite(recordFile_);
    knownRead_ = true;
    struct stat st {};
    if (!known_ || ::stat(image_.c_str(), &st) != 0 || !(known_->stamp == FileStamp::of(st))) return std::nullopt;
    const auto at = known_->found.find(partition);
    if (at == known_->found.end()) return std::nullopt;
    return FatVolume{at->second.first, at->second.second};
}

void ImageDisk::recordSound(const FileStamp& image) {
    // With nothing found sound the old record stays as it is, and an identical one is not written
    // again.
    if (soundNow_.empty() ||
        (known_ && known_->stamp == image && known_->volumes == soundNow_ && known_->found == found_))
        return;
    // What the record vouches for is on the disk before the record: a raw
    // image's writes are flushed first (a view flushes its own as it ends).
    if (!view_ && ::fsync(lockFd()) != 0) return;
    known_ = CheckedWrite{image, soundNow_, found_};
    recordedInRun_ = true;
    if (!recordFile_.empty()) writeCheckedWrite(recordFile_, *known_);
}

// Lasts for the present turn only, until recordSound copies the set into the record as the turn or
// the hold ends.
void ImageDisk::markSound(std::uint64_t volumeOffset) { soundNow_.insert(volumeOffset); }

Status ImageDisk::vetImage(const Place& place) {
    if (!checks_) return {};
    if (!builtOnChecked_) {
        if (auto overlay = checks_->builtOnBy())
            return place.error(ErrorCode::AccessDenied,
                               "the disk image " + image_.string() + " is the backing file of " + overlay->string() +
                                   ", which builds on it: a change here would change that image's disk behind its "
                                   "back; nothing was written (make " + overlay->string() + " the drive instead)");
        builtOnChecked_ = true;
    }
    // Comes after the backing file check on purpose: the record vouches for the image's tables,
    // not for what lies beside it.
    if (imageSoundNow_) return {};
    auto damage = checks_->formatDamage();
    if (!damage) return place.error(damage.error().code, damage.error().reason + "; nothing was written");
    if (!damage->empty())
        return place.error(ErrorCode::IoError, "the disk image " + image_.string() + " is damaged (" + *damage +
                                                   "); nothing was written. Let qemu-img check -r all repair it, then "
                                                   "ScanDisk in the virtual machine");
    imageSoundNow_ = true;
    return {};
}

void ImageDisk::join(Sharer* drive) { drives_.push_back(drive); }

void ImageDisk::leave(Sharer* drive) {
    std::erase(drives_, drive);
    // A claim left by a departed drive would make claimReadAhead refuse the others from then on.
    if (readingAhead_ == drive) readingAhead_ = nullptr;
}

void ImageDisk::settleAll() {
    // Goes through a copy of the list, so a drive that joins or leaves during its call does not
    // upset the loop.
    for (Sharer* drive : std::vector<Sharer*>(drives_)) drive->settle();
}

Status ImageDisk::begin(Mode mode, const Place& place) {
    settleAll();
    // A held run takes any turn; otherwise a read fits in any open turn and a change only in one
    // that holds the write lock. The first turn of a held run (depth_ 0) takes no lock but still
    // compares the stamp.
    if (held_ || (depth_ > 0 && (own_.mode() == Mode::Write || mode == Mode::Read))) {
        if (depth_++ == 0) {
            turnWrites_ = false;
            struct stat st {};
            if (::fstat(lockFd(), &st) == 0) startTurn(FileStamp::of(st));
        }
        turnWrites_ = turnWrites_ || mode == Mode::Write;  // a change within a held run's read
        return {};
    }
    if (depth_ > 0) return place.error(ErrorCode::IoError, "a change was asked for within a read of the disk image");
    auto lock = ImageLock::take(image_, mode, lockWait_);
    if (!lock) {
        const Error& e = lock.error();
        // Only a refused lock is reworded as the image being in use; other errors pass unchanged.
        if (e.operation != "use disk image" || e.code != ErrorCode::AccessDenied) return e;
        return place.error(ErrorCode::AccessDenied, "the disk image " + image_.string() + " is in use: " + e.reason +
                                                        (mode == Mode::Write ? "; nothing was written" : ""));
    }
    if (view_) {
        auto fd = view_->begin(mode == Mode::Write, lock->file());
        // own_ and depth_ are still untouched here, so a failed begin leaves no turn open and must
        // not be paired with end.
        if (!fd) return fd.error();
        viewFd_ = *fd;
    }
    startTurn(FileStamp::of(lock->file()));
    own_ = std::move(lock.value());
    depth_ = 1;
    turnWrites_ = mode == Mode::Write;
    return {};
}

void ImageDisk::end() {
    if (--depth_ > 0) return;
    FileStamp before, after;
    bool known = false;
    if (view_ && held_) {
        // What a turn of changes wrote is on the image before the next turn.
        if (turnWrites_ && ::fsync(viewFd_) != 0) mayNotHold(std::strerror(errno));
    } else if (view_) {
        known = endView(before, after);
    }
    for (Sharer* drive : std::vector<Sharer*>(drives_)) drive->turnEnded(before, after, known);
    struct stat now {};
    // Where the view was ended just above, its closing stamp is used, and only if known; otherwise
    // the image is stamped now. This comes before the lock is let go, so a program waiting for the
    // lock cannot change the image between stamp and record.
    if (view_ && !held_ ? known : ::fstat(lockFd(), &now) == 0) recordSound(view_ && !held_ ? after : FileStamp::of(now));
    own_.release();
}

void ImageDisk::hold(ImageLock lock, int viewFd) {
    held_ = std::move(lock);
    viewFd_ = viewFd;
}

void ImageDisk::mayNotHold(const std::string& why) {
    // end and release return nothing, so a failed flush is kept here as a notice.
    notices_.push_back("The disk image " + image_.string() + " may not hold the last change Vistrel made: " + why);
}

bool ImageDisk::endView(FileStamp& before, FileStamp& after) {
    // What the view kept back reaches the image file now: a stamp that
    // matched a drive's tree before matches it after.
    struct stat was {}, now {};
    // Stamped on both sides of the view's end, which may write to the image. If either stamp fails
    // the result is false, and before and after must not be used.
    bool known = ::fstat(lockFd(), &was) == 0;
    if (Status ended = view_->end(); !ended) mayNotHold(ended.error().reason);
    viewFd_ = -1;
    known = known && ::fstat(lockFd(), &now) == 0;
    before = FileStamp::of(was);
    after = FileStamp::of(now);
    return known;
}

void ImageDisk::release() {
    // Does nothing while a turn is open, so the hold stays until release is called again outside
    // one.
    if (!held_ || depth_ > 0) return;
    FileStamp before, after;
    bool known = false;
    struct stat now {};
    if (view_) known = endView(before, after);
    if (view_ ? known : ::fstat(lockFd(), &now) == 0) recordSound(view_ ? after : FileStamp::of(now));
    held_.reset();
    // Once the hold is gone, a change by another program within the clock's
    // step would leave the image's time as a drive saw it.
    for (Sharer* drive : std::vector<Sharer*>(drives_)) drive->turnEnded(before, after, known);
}

bool ImageDisk::claimReadAhead(const Sharer* drive) {
    // One drive reads ahead at a time; the drive that has the claim may claim again.
    if (readingAhead_ && readingAhead_ != drive) return false;
    readingAhead_ = drive;
    return true;
}

void ImageDisk::readAheadTaken(const Sharer* drive) {
    if (readingAhead_ == drive) readingAhead_ = nullptr;
}

}  // namespace vistrel::fs
