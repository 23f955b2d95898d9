#pragma once
// The contract every kind of drive keeps: a host folder, a host folder on a
// FAT file system, a FAT partition inside a disk image. FileSystem reads the
// Windows path, picks the mount and hands its drive a Place; a drive never
// sees Windows path text, and nothing above the layer sees a drive.
//
// A drive gives the eight operations below, and FileSystem composes every
// other from them: pattern matches and whole-folder listings, the checks
// before a copy, removing a folder or a folder's files, new and empty files,
// host paths, the working directory. The hooks after them are for the drives
// that need them; the fast paths last are for a drive with a quicker way to
// an answer FileSystem can also compose. A drive need give neither.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs/Entries.h"
#include "platform/fs/ReadBound.h"
#include "platform/fs/Result.h"

namespace vistrel::fs {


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

// What a write keeps of the file it replaces, and when it is on disk.
enum class WriteMode {
    Copy,     // the new file has normal attributes
    Rewrite,  // new content, same file: the old one's permissions and DOS attributes stay
    Create,   // a new file, refused where anything has the name; on disk once the drive is flushed
};

struct Replacement {
    Place target;
    Source source;
    WriteMode mode = WriteMode::Copy;
};

// Asked once, before the first file a run of replacements replaces is
// touched, and after what can be made ready beside it without touching one
// (a disk image's copies under temporary names); a failure stops the run
// with every target as it was, each replacement failing with it.
using BeforeReplacing = std::function<Status()>;

// What stat finds at a place.
struct Found {
    // In the drive's own terms (a host path, or a path inside the image),
    // each name as stored; a missing last name as given.
    std::filesystem::path path;
    std::optional<Attributes> attributes;  // nothing where the last name is missing
    std::uint64_t size = 0;                // of a file
};

class Drive {
public:
    virtual ~Drive() = default;

    // Calls visit, in the folder's own order, for each entry of folder whose
    // name pattern matches (one without wildcards is a name, matched as a
    // lookup matches it), each name as stored, "." and ".." never; with a
    // filter, only the entries it lets through. Stops when visit returns
    // false. An error for a folder that is missing or no folder.
    virtual Status list(const Place& folder, std::string_view pattern, std::optional<Filter> filter,
                        const std::function<bool(const FolderEntry&)>& visit) = 0;
    // What is at place. lastMayBeMissing: a missing last name is no error,
    // and is found without attributes; a missing folder on the way still is.
    virtual Result<Found> stat(const Place& place, bool lastMayBeMissing) = 0;
    // What a reader or a copy of the file at place takes its bytes from: the
    // host file itself on a host folder; else the bytes in memory, or for a
    // file past kMaxReadBytes a host copy of ours. Refuses a folder.
    virtual Result<Source> read(const Place& place) = 0;
    // Writes the bytes of source at target so that a reader sees the old
    // file or the whole new one, as mode says; refuses a read-only target
    // and a folder.
    virtual Status replace(const Place& target, const Source& source, WriteMode mode) = 0;
    // Takes the file (read-only or not) or the empty folder at place off the
    // drive; a folder that holds anything stays, NotEmpty.
    virtual Status remove(const Place& place) = 0;
    virtual Status makeFolder(const Place& place) = 0;
    // Gives the file or folder at from the name and folder of to, on this
    // drive; refuses when anything is at to already, in any letter case.
    virtual Status rename(const Place& from, const Place& to) = 0;
    // Sets read-only, hidden, system and archive as given (folder is ignored).
    virtual Status setAttributes(const Place& place, const Attributes& attributes) = 0;

    // Hooks for the drives that need them.

    // Whether the drive can be used at all; a refused disk image says why.
    virtual Status usable() { return {}; }
    // Starts reading, in the background, what the first look-up on the drive
    // will need (a disk image's listing), for a caller with other work to do
    // first; nothing on a drive that reads as it goes. forChanges: a run of
    // changes follows, and the drive holds the image for it from now until
    // it is gone.
    virtual void readAhead(bool /*forChanges*/) {}
    // Holds the drive for a run of changes from now until release(): a disk
    // image is locked as for a change, waiting as a change waits, and no
    // other of our programs changes or reads it meanwhile. The refusal of a
    // drive that another program holds says which program; ok on a drive
    // that needs no hold.
    virtual Status hold(const Place& /*place*/) { return {}; }
    virtual void release() {}
    // What the drive did on its own that the user should know of (a repair),
    // each once.
    virtual std::vector<std::string> takeNotices() { return {}; }
    // Reads the small files at places together, where the drive can do it
    // in fewer steps than one read each (a disk image: one mtools run); the
    // next read of each takes what was read, as long as nothing changed.
    virtual void readTogether(const std::vector<Place>& /*places*/) {}
    // The small files at places, which a run of changes reads right after
    // the hold that follows: a drive that reads a listing as it is held may
    // read them beside it (a disk image: in an mtools run beside the
    // listing's), and readTogether then finds them read.
    virtual void readWithHold(const std::vector<Place>& /*places*/) {}
    // Everything written to the drive so far (WriteMode::Create's files
    // among it), on its disk; ok on a drive that writes through at once.
    virtual Status flush(const Place& /*place*/) { return {}; }

    // Fast paths: each gives what FileSystem would compose from the
    // operations above, when the drive has a quicker way; nullopt (the
    // default) leaves it to FileSystem.

    // The visible sub-folders of folder, and whether it holds marker (as
    // FileSystem::listSubFolders says), in one pass; with stamped, with the
    // entries seen and their stamps on a drive whose stamps can be trusted.
    // The library scan's speed rests on it on host folders.
    virtual std::optional<Result<SubFolders>> subFolders(const Place& /*folder*/, std::string_view /*marker*/,
                                                         bool /*stamped*/) {
        return std::nullopt;
    }
    // Whether every entry of seen, a stamped listing of folder, still has its
    // stamp; never where stamps cannot be had.
    virtual bool stampsUnchanged(const Place& /*folder*/, const std::vector<SeenEntry>& /*seen*/) { return false; }
    // Several replaces in order, each with its own outcome, in fewer steps
    // than one at a time (a disk image takes them in one mtools run); with
    // stopAtFailure the outcomes end at the first failure and nothing after
    // it is touched. before is asked as BeforeReplacing says.
    virtual std::optional<std::vector<Status>> replaceAll(const std::vector<Replacement>& /*batch*/,
                                                          bool /*stopAtFailure*/,
                                                          const BeforeReplacing& /*before*/) {
        return std::nullopt;
    }
};

}  // namespace vistrel::fs
