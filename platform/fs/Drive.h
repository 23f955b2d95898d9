#pragma once
// The contract every kind of drive keeps: a host folder, a host folder on a
// FAT file system, a FAT partition inside a disk image. FileSystem reads the
// Windows path, picks the mount and hands its drive a Place; a drive never
// sees Windows path text, and nothing above the layer sees a drive.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs/Entries.h"
#include "platform/fs/Result.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::fs {

// Larger than any screen or picture Vistrel reads: a file past it is never
// read whole into memory (it is still copied byte for byte).
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t(64) << 20;

// Why a file past that bound is not read, on every kind of drive.
inline std::string tooLargeToRead() {
    return "the file is larger than any screen or picture (over " + std::to_string(kMaxReadBytes >> 20) + " MB)";
}

// Where an operation works: a folder of the drive's own (a host folder, or a
// folder inside an image) and names below it, spelled as the caller gave
// them, to be looked up without regard to case.
struct Place {
    std::filesystem::path base;
    std::vector<std::string> parts;
    const char* operation = "";
    std::string text;  // the Windows path as given, for errors

    Error error(ErrorCode code, std::string reason) const { return Error{code, operation, text, std::move(reason)}; }
};

// The bytes a copy reads: a file on the host, or content already in memory.
struct Source {
    std::filesystem::path hostFile;
    std::string bytes;
    bool inMemory = false;
    std::string text;  // its Windows path, for errors
    std::shared_ptr<const void> keep;  // what hostFile needs while it is read (a copy of ours)
};

struct Replacement {
    Place target;
    Source source;
    bool keepAttributes = false;
};

class Drive {
public:
    virtual ~Drive() = default;

    // The names in folder that pattern matches and filter lets through, at
    // most limit, as stored; "." and ".." first when dotEntries and the
    // filter lists folders. Nothing when the folder is missing.
    virtual std::vector<std::string> matches(const Place& folder, std::string_view pattern, Filter filter,
                                             std::size_t limit, bool dotEntries) const = 0;
    // The place in the drive's own terms, each name as stored; a missing last
    // name keeps the spelling given when lastMayBeMissing.
    virtual Result<std::filesystem::path> resolve(const Place& place, bool lastMayBeMissing) const = 0;
    // A path that a host program can open, or an error for a drive that has none.
    virtual Result<std::filesystem::path> hostPath(const Place& place) const = 0;

    virtual Result<std::vector<FolderEntry>> listFolder(const Place& folder, Filter filter) const = 0;
    virtual Result<SubFolders> listSubFolders(const Place& folder, std::string_view marker) const = 0;
    // The same with the entries it saw and their stamps (SubFolders::seen),
    // on a drive whose stamps can be trusted; without them here.
    virtual Result<SubFolders> stampedSubFolders(const Place& folder, std::string_view marker) const {
        return listSubFolders(folder, marker);
    }
    // Whether every entry of seen, a stamped listing of folder, still has its
    // stamp; never where stamps cannot be had.
    virtual bool stampsUnchanged(const Place& /*folder*/, const std::vector<SeenEntry>& /*seen*/) const {
        return false;
    }

    virtual Result<Attributes> attributes(const Place& place) const = 0;
    virtual Status setAttributes(const Place& place, const Attributes& attributes) = 0;

    // What a copy from place reads; refuses a folder.
    virtual Result<Source> source(const Place& place) const = 0;
    // Why a replace of target is bound to fail before it writes anything (a
    // missing folder, a folder in its place, a read-only file unless the
    // caller makes it writable first); ok otherwise.
    virtual Status canReplace(const Place& target, bool readOnlyRefuses) const {
        auto folder = resolve(target, true);
        if (!folder) return folder.error();
        auto a = attributes(target);
        if (!a) return a.error().code == ErrorCode::NotFound ? Status{} : Status(a.error());
        if (a->folder) return target.error(ErrorCode::AccessDenied, "it is a folder");
        if (a->readOnly && readOnlyRefuses) return target.error(ErrorCode::AccessDenied, "the file is read-only");
        return {};
    }
    // Replaces target with the bytes of source so that a reader sees the old
    // file or the whole new one; refuses a read-only target and a folder.
    // keepAttributes keeps the old file's permissions and DOS attributes
    // (a rewrite); otherwise the new file has normal attributes (a copy).
    virtual Status replace(const Place& target, const Source& source, bool keepAttributes) = 0;
    // The same for several targets in order, each with its own outcome; with
    // stopAtFailure the outcomes end at the first failure and nothing after
    // it is touched. A drive that can make them in fewer steps does.
    virtual std::vector<Status> replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure) {
        std::vector<Status> outcomes;
        for (const Replacement& r : batch) {
            outcomes.push_back(replace(r.target, r.source, r.keepAttributes));
            if (stopAtFailure && !outcomes.back()) break;
        }
        return outcomes;
    }
    virtual Result<std::string> readFile(const Place& place) const = 0;
    virtual Status createEmpty(const Place& place) = 0;
    virtual Status remove(const Place& place) = 0;
    // Every plain file of folder that pattern matches; folderText + name
    // names a file that could not go.
    virtual Status removeFiles(const Place& folder, std::string_view pattern, const std::string& folderText) = 0;
    virtual Status makeFolder(const Place& place) = 0;
    virtual Status removeFolder(const Place& place) = 0;
    // Gives the file or folder at from the name and folder of to, on this
    // drive; refuses when anything is at to already, in any letter case.
    virtual Status rename(const Place& from, const Place& to) = 0;
    // A new file with content (refused where anything has the name), which
    // may stay in memory until the drive is flushed.
    virtual Status createFile(const Place& place, const std::string& content) = 0;
    // Everything written to the drive so far, on its disk.
    virtual Status flush(const Place& place) = 0;
    // Makes place the process's working directory.
    virtual Status enter(const Place& place) = 0;
    // Whether the drive can be used at all; a refused disk image says why.
    virtual Status usable() const { return {}; }
    // The partitions of the disk image the drive lies on (read through its
    // view when it has one); an error for a drive that is no disk image.
    virtual Result<DiskLayout> diskLayout(const Place& place) const {
        return place.error(ErrorCode::NotMapped, "it is a folder, not a disk image");
    }
    // Starts reading, in the background, what the first look-up on the drive
    // will need (a disk image's listing), for a caller with other work to do
    // first; nothing on a drive that reads as it goes. forChanges: a run of
    // changes follows, and the drive holds the image for it from now until
    // it is gone.
    virtual void readAhead(bool /*forChanges*/) const {}
    // Holds the drive for a run of changes from now until release(): a disk
    // image is locked as for a change, waiting as a change waits, and no
    // other of our programs changes or reads it meanwhile. The refusal of a
    // drive that another program holds says which program; ok on a drive
    // that needs no hold.
    virtual Status hold() const { return {}; }
    virtual void release() const {}
    // What the drive did on its own that the user should know of (a repair),
    // each once.
    virtual std::vector<std::string> takeNotices() { return {}; }
};

}  // namespace vistrel::fs
