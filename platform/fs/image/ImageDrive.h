#pragma once
// A drive that is a FAT partition inside a virtual machine's disk image,
// reached through mtools without root and without a loop mount. Every
// operation takes its turn on the image (ImageLock): a read waits for our
// programs' changes, a change waits for our programs' reads and changes and
// is refused while another program has the image in use. A folder's names,
// attributes and sizes are read when it is first looked at and kept while
// the image file is unchanged.
//
// The drive is made of three parts: its hold on the image (ImageHold: the
// volume, the turns, the lock of a run of changes), its cache of the folders
// it has read (FolderCache) and its writer of staged copies (CopyWriter).
// What it adds is the operations themselves and the read ahead, which brings
// a lock for the hold and a listing for the cache from another thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/image/CopyWriter.h"
#include "platform/fs/image/FolderCache.h"
#include "platform/fs/image/ImageDisk.h"
#include "platform/fs/image/ImageHold.h"
#include "platform/fs/image/ImageLock.h"
#include "platform/fs/image/ImageTree.h"
#include "platform/fs/image/Mtools.h"
#include "platform/fs/image/RawView.h"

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
    Status hold(const Place& place) override;
    void release() override;
    std::vector<std::string> takeNotices() override;
    void readTogether(const std::vector<Place>& places) override;
    void readWithHold(const std::vector<Place>& places) override;

    std::optional<std::vector<Status>> replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure,
                                                  const BeforeReplacing& before) override;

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
        // The files read beside the listing (one mtype run each), when the
        // image was listed.
        std::vector<Place> reading;
        std::optional<std::vector<ToolRun>> read;
    };
    // known: the stamp of a tree that may be used without listing again;
    // reading: files to read beside a listing.
    Ahead readAheadNow(bool forChanges, std::optional<FileStamp> known, std::vector<Place> reading = {}) const;
    // The files read beside a listing that the listing finds whole, for readNode.
    void takeReadBeside(Ahead& ahead, const FileStamp& stamp);
    // Takes what was read ahead, if anything was; a hold that was refused
    // comes back as the refusal.
    std::optional<Error> settleAhead();
    std::optional<Error> useAhead(Ahead ahead);

    // The bytes of the file node, one of at most kMaxReadBytes: read ahead
    // together with others, or read now.
    Result<std::string> readNode(const Place& place, const ImageTree::Node& node);
    // Files read together (node path, bytes), while the image file is as
    // readAt says: any change of it, ours or another's, leaves them unused.
    std::map<std::string, std::string> readAhead_;
    FileStamp readAt_;
    // What readWithHold named, for the next hold's listing.
    std::vector<Place> readWithHold_;

    // Takes the entry at path (as stored) off the image with program (mdel,
    // mrd), and out of the tree.
    Status erase(const Place& place, const char* program, std::string path);

    ImageHold hold_;
    FolderCache folders_{hold_};
    CopyWriter writer_{hold_, folders_};
    std::future<Ahead> ahead_;
};

}  // namespace vistrel::fs
