#pragma once
// A drive that is a FAT partition inside a virtual machine's disk image,
// reached through mtools without root and without a loop mount. Every
// operation takes its turn on the image (ImageLock): a read waits for our
// programs' changes, a change waits for our programs' reads and changes and
// is refused while another program has the image in use. A folder's names,
// attributes and sizes are read when it is first looked at and kept while
// the image file is unchanged. Replacing files is in ImageReplace.cpp.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <future>
#include <memory>
#include <optional>

#include "platform/fs/Drive.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/image/DiskImage.h"
#include "platform/fs/image/FolderCache.h"
#include "platform/fs/image/ImageDisk.h"
#include "platform/fs/image/ImageHold.h"
#include "platform/fs/image/ImageListing.h"
#include "platform/fs/image/ImageLock.h"
#include "platform/fs/image/ImageTree.h"
#include "platform/fs/image/Mtools.h"
#include "platform/fs/image/RawView.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/VolumeCheck.h"

namespace vistrel::fs {

class ImageDrive : public Drive, private ImageDisk::Sharer {
public:
    struct Options {
        ToolLimits limits;
        // How long an operation waits while another of our programs has its turn.
        std::chrono::milliseconds lockWait{30'000};
    };

    ImageDrive(std::filesystem::path image, int partition);
    ImageDrive(std::filesystem::path image, int partition, Options options);
    // An image whose disk view reads: the drive takes its turns on image and
    // reads and writes what view gives.
    ImageDrive(std::filesystem::path image, int partition, Options options, std::shared_ptr<RawView> view);
    // A partition of a disk that other drives of this program share: they
    // take their turns on it together.
    ImageDrive(std::shared_ptr<ImageDisk> disk, int partition, Options options);
    ~ImageDrive() override;
    ImageDrive(const ImageDrive&) = delete;
    ImageDrive& operator=(const ImageDrive&) = delete;

    Status list(const Place& folder, std::string_view pattern, std::optional<Filter> filter,
                const std::function<bool(const FolderEntry&)>& visit) override;
    Result<Found> stat(const Place& place, bool lastMayBeMissing) override;
    Result<Source> read(const Place& place) override;
    Status replace(const Place& target, const Source& source, WriteMode mode) override;
    Status remove(const Place& place) override;
    Status makeFolder(const Place& place) override;
    Status rename(const Place& from, const Place& to) override;
    Status setAttributes(const Place& place, const Attributes& attributes) override;

    Status usable() override;
    void readAhead(bool forChanges) override;
    Status hold() override;
    void release() override;
    std::vector<std::string> takeNotices() override;

    std::optional<std::vector<Status>> replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure) override;

    // Whether a listing read ahead is over and not yet taken (for tests).
    bool readAheadOver() const {
        return ahead_.valid() && ahead_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

private:
    using Mode = ImageLock::Mode;

    using Turn = ImageHold::Turn;
    // A turn with the tree read fresh under it. A turn for changes first
    // looks for leftovers in the folders on the way to place and to others.
    Result<Turn> session(const Place& place, Mode mode, const std::vector<Place>& others = {});
    void settle() override;
    void turnEnded(const FileStamp& before, const FileStamp& after, bool known) override;

    // What a listing read ahead in the background brought.
    struct Ahead {
        ImageHold::AheadLock locked;  // kept for a run of changes
        FolderCache::Ahead listed;
    };
    // known: the stamp of a tree that may be used without listing again.
    Ahead readAheadNow(bool forChanges, std::optional<FileStamp> known) const;
    // Takes what was read ahead, if anything was; a hold that was refused
    // comes back as the refusal.
    std::optional<Error> settleAhead();
    std::optional<Error> useAhead(Ahead ahead);

    // The new copies are on the image's disk before any old file makes way
    // for them, so that a power cut cannot take both; a failed flush stops
    // the replace there.
    Status flushCopies(const Place& place);

    Result<std::string> readNode(const Place& place, const ImageTree::Node& node);

    // The temporary copies of runs that have ended, in the folders on the way
    // to place and others (read on the way): the path of each, and what its name says.
    std::vector<std::pair<std::string, TemporaryCopy>> endedCopies(const Place& place,
                                                                   const std::vector<Place>& others);
    // Before the first change of a turn, while nothing is written: refused
    // when another image builds on this one or the image or its volume is
    // damaged (unless known sound: ImageDisk::knownSound). A volume that a
    // copy cut short left is left to clearLeftovers, which repairs it.
    Status vet(const Place& place, const std::vector<Place>& others);
    // fsck.fat -n's verdict on the volume.
    Result<VolumeVerdict> checkVolumeNow(const Place& place);

    // Before the first change of a turn: completes or clears what copies cut
    // short left in the folders read (those on the way to place and others
    // among them), after the volume is checked.
    Status clearLeftovers(const Place& place, const std::vector<Place>& others);

    // A replacement checked and ready to copy: the folder and name as stored,
    // the old file's attributes, and what mcopy reads.
    struct Staged {
        std::string folderPath, name;
        std::string hostFile;  // a host file mcopy reads; empty for content in memory
        const std::string* bytes = nullptr;
        std::uint64_t size = 0;
        Attributes before;
        std::optional<Error> refusal;  // in a batch: why this one was refused
        std::string temp;              // the copy's name until it is whole
    };
    Result<Staged> stage(const Place& place, const Source& source);
    Status replaceNow(const Place& place, const Source& source, bool keepAttributes);
    // A new file at place, refused where anything has the name.
    Status createNow(const Place& place, const Source& source);
    // The whole copy at staged.temp takes the old file's place.
    Status putInPlace(const Place& place, const Staged& staged, bool keepAttributes);
    // Takes the entry at path (as stored) off the image with program (mdel,
    // mrd), and out of the tree.
    Status erase(const Place& place, const char* program, std::string path);

    ImageHold hold_;
    FolderCache folders_{hold_};
    bool prepared_ = false;        // leftovers were looked at in this turn
    bool volumeUnchecked_ = false;  // its check failed once: leftovers stay
    std::future<Ahead> ahead_;
    std::vector<std::string> notices_;
};

}  // namespace vistrel::fs
