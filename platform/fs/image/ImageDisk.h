#pragma once
// A disk image as the drives on its partitions share it within one program
// (C: on the boot partition and D: on a logical drive, say): the lock on the
// image file for the turn at work (ImageLock) and the raw view the disk is
// read through. The operations of all its drives nest in one turn, so that a
// program never waits for itself, and one QEMU daemon serves them all.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/image/CheckedWrites.h"
#include "platform/fs/image/DiskImage.h"
#include "platform/fs/image/ImageChecks.h"
#include "platform/fs/image/ImageLock.h"
#include "platform/fs/image/RawView.h"

namespace vistrel::fs {

class ImageDisk {
public:
    using Mode = ImageLock::Mode;

    // A drive on the disk, told what concerns all of them.
    class Sharer {
    public:
        // Takes what it read ahead in the background, before a turn begins.
        virtual void settle() = 0;
        // The last operation of a turn has ended. known: the image file's
        // stamp was read before and after the view wrote back what it kept.
        virtual void turnEnded(const FileStamp& before, const FileStamp& after, bool known) = 0;

    protected:
        ~Sharer() = default;
    };

    // view: how the disk is read when the image file is no raw disk; nullptr
    // for a raw image, which is read as it is.
    ImageDisk(std::filesystem::path image, std::chrono::milliseconds lockWait, std::shared_ptr<RawView> view);
    // checks: what is asked of the image's format before the first change
    // of a run (none without them); records: the folder of checked writes
    // (CheckedWrites.h), empty for none.
    ImageDisk(std::filesystem::path image, std::chrono::milliseconds lockWait, std::shared_ptr<RawView> view,
              std::shared_ptr<ImageChecks> checks, std::filesystem::path records);
    ~ImageDisk();
    ImageDisk(const ImageDisk&) = delete;
    ImageDisk& operator=(const ImageDisk&) = delete;

    void join(Sharer* drive);
    void leave(Sharer* drive);

    const std::filesystem::path& image() const { return image_; }
    RawView* view() const { return view_.get(); }
    std::chrono::milliseconds lockWait() const { return lockWait_; }
    // The partitions of the disk, read through its view when it has one, and
    // its size as the disk (a qcow2 image's virtual size).
    Result<DiskLayout> layout() const;

    // One operation's turn in mode, or a part of the turn at work: a read
    // within any turn, a change within a turn for changes or a held run.
    // Every drive's listing read ahead is taken first. An error says why
    // the turn cannot be had (the image in use, the view refused).
    Status begin(Mode mode, const Place& place);
    // Ends what begin began; the last one ends the turn.
    void end();
    bool inTurn() const { return depth_ > 0; }
    bool inChanges() const { return depth_ > 0 && (held_ || own_.mode() == Mode::Write); }

    // Every drive takes what it read ahead; begin does it too.
    void settleAll();

    // A run of changes holds the image from now until release() or until
    // the disk is gone.
    void hold(ImageLock lock, int viewFd);
    bool held() const { return held_.has_value(); }
    // Lets go of the hold, once no operation is at work: what the view kept
    // back is written to the image file first.
    void release();
    // What went wrong that the user should know of (a view that could not
    // write what it kept back), each once.
    std::vector<std::string> takeNotices() { return std::exchange(notices_, {}); }

    // The image file, locked for the turn.
    int lockFd() const { return held_ ? held_->fd() : own_.fd(); }
    // The disk the turn reads and writes: the image file, or its view.
    int diskFd() const { return view_ ? viewFd_ : lockFd(); }

    // Before the first change of a turn: refused when another image builds
    // on this one, or (unless the image is as a checked write of ours left
    // it) when its format's tables are damaged. nothing was written yet.
    Status vetImage(const Place& place);
    // Whether the volume at offset is known sound in this turn: found so now,
    // or at Vistrel's last checked write, the image unchanged since.
    bool knownSound(std::uint64_t volumeOffset) const { return soundNow_.count(volumeOffset) > 0; }
    void markSound(std::uint64_t volumeOffset);
    // The volume of partition as Vistrel's last checked write recorded it,
    // when the image file is as that write left it: a disk read through a
    // view is then not started to find it.
    std::optional<FatVolume> recordedVolume(int partition);
    // The volume of partition as found, for the next record.
    void noteVolume(int partition, const FatVolume& volume) { found_[partition] = {volume.offset, volume.size}; }
    ImageChecks* checks() const { return checks_.get(); }

    // Only one drive reads ahead at a time: a second would wait for the
    // first one's lock. False when another drive reads ahead now.
    bool claimReadAhead(const Sharer* drive);
    void readAheadTaken(const Sharer* drive);

private:
    // The turn begins: what is known sound carries over when the image is
    // as our last turn left it.
    void startTurn(const FileStamp& image);
    // The turn's changes are over: what was found sound is remembered with
    // the image's stamp now.
    void recordSound(const FileStamp& image);
    // Ends the view's turn, so that what it kept back is written: the image
    // file's stamp before and after, false when they could not be read.
    bool endView(FileStamp& before, FileStamp& after);
    void mayNotHold(const std::string& why);

    std::filesystem::path image_;
    std::chrono::milliseconds lockWait_;
    std::shared_ptr<RawView> view_;
    std::shared_ptr<ImageChecks> checks_;
    std::filesystem::path recordFile_;
    std::optional<CheckedWrite> known_;  // the last checked write, of this run or one before
    std::map<int, std::pair<std::uint64_t, std::uint64_t>> found_;  // by partition, as noteVolume was told
    bool knownRead_ = false;
    bool turnWrites_ = false;  // the turn at work is one for changes
    std::set<std::uint64_t> soundNow_;
    bool imageSoundNow_ = false;  // the format's tables are checked for this turn
    bool builtOnChecked_ = false;
    bool recordedInRun_ = false;
    std::vector<std::string> notices_;
    std::vector<Sharer*> drives_;
    const Sharer* readingAhead_ = nullptr;
    int viewFd_ = -1;                 // the view's descriptor for the turn at work
    ImageLock own_;                   // the lock of the turn at work
    std::optional<ImageLock> held_;   // a run of changes held since a read ahead
    int depth_ = 0;                   // operations at work within the turn
};

}  // namespace vistrel::fs
