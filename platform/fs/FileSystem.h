#pragma once
// Windows file semantics over a POSIX host: drive-letter paths with backslashes
// mapped through mounts to drives (host folders, FAT disk images),
// case-insensitive names, DOS attributes, attribute-filtered listings and
// atomic copies. The one interface callers see, whatever the kind of drive;
// each operation is handed to the drive of its path. Nothing here includes Qt.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Entries.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/Result.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::fs {

class FileSystem;
class DriveMap;

// One open listing: the matches of a path that may end in a name pattern with
// '*' and '?'. next() gives the next name as stored on disk, "" at the end.
class Listing {
public:
    std::string next();

private:
    friend class FileSystem;
    std::vector<std::string> names_;
    std::size_t pos_ = 0;
};

class FileSystem {
public:
    explicit FileSystem(MountTable mounts);

    // Mounts from $XDG_CONFIG_HOME/vistrel/drives.ini with the defaults for
    // what the file leaves out; makes the default C: folder on first use.
    static FileSystem fromEnvironment();
    // The same for a given environment (tests point it at temporary folders).
    static FileSystem fromEnvironment(const Environment& env);

    const MountTable& mounts() const;
    // Starts reading what the drive of path will need first (a disk image's
    // listing) while the caller does other work; the first operation on it
    // takes what was read, or reads again if the image changed meanwhile.
    // forChanges: a run of changes follows (the Randomizer's), and a disk
    // image is held for it from now until this FileSystem is gone, so that
    // no other of our programs changes it in between.
    void readAhead(const std::string& path, bool forChanges = false) const;
    // Holds the drive of path for a run of changes until releaseHolds() or
    // until this FileSystem is gone: one wait while another of our programs
    // has its turn, then the refusal, which names the program holding it.
    Status holdForChanges(const std::string& path) const;
    // Reads the small files at paths ahead, together where their drive can
    // (a disk image: in one mtools run), so that readFile of each takes what
    // was read. Nothing is told: a file that cannot be read so is read, and
    // its failure told, by readFile.
    void readTogether(const std::vector<std::string>& paths) const;
    // The small files at paths, which a run of changes reads right after
    // its holds: read beside what a hold reads where a drive can (a disk
    // image: beside its listing), for readTogether to find.
    void readWithHold(const std::vector<std::string>& paths) const;
    void releaseHolds() const;
    // What the drives did on their own that the user should know of (a disk
    // image repaired after a copy was cut short), each once.
    std::vector<std::string> takeNotices();

    // The host path a Windows path names, resolved case-insensitively. The
    // last component need not exist (it keeps the spelling given). A path on
    // a disk image has none: read it with readFile.
    Result<std::filesystem::path> hostPath(const std::string& path) const;
    // Where a Windows path lies, the same text for every spelling of it: the
    // host path, each name as stored (a missing last name as given); or the
    // disk image and partition with the path inside it in capitals, told
    // without reading the image. For a caller that keys its own records by
    // a folder of a drive.
    Result<std::string> locationOf(const std::string& path) const;
    // How the host file that holds path stands (stat only, nothing read):
    // the file itself on a host folder, the whole image on a disk image, so
    // that a caller can tell cheaply whether anyone may have changed it.
    // Nothing when there is no such file.
    std::optional<FileStamp> stampOf(const std::string& path) const;
    // A host path shown as a Windows path through the mounts ("" if unmapped).
    std::string windowsPath(const std::filesystem::path& host) const;

    // The Windows directory without a trailing backslash, e.g. "C:\WINDOWS".
    std::string windowsDirectory() const { return mounts().windowsDirectory; }

    Listing list(const std::string& pattern, Filter filter) const;
    // The first match of a listing, or "" when nothing matches.
    std::string find(const std::string& pattern, Filter filter) const;
    bool exists(const std::string& path, Filter filter) const { return !find(path, filter).empty(); }
    // What list(folder + "\", filter) returns but "." and "..", each name with
    // its folder attribute, read in one pass over the folder (no lookup per name).
    Result<std::vector<FolderEntry>> listFolder(const std::string& folder, Filter filter) const;
    // The visible sub-folders of folder in one pass, reading the attributes of
    // folders and of files named like marker only; a marker is looked up as
    // exists() would, the exact spelling first.
    Result<SubFolders> listSubFolders(const std::string& folder, std::string_view marker = {}) const;
    // The same with what the listing saw and the stamp of each (SubFolders::seen)
    // on a host folder off FAT, for a caller that keeps a listing until the
    // folder changes. Relative paths start at "." as in listSubFolders.
    Result<SubFolders> stampedSubFolders(const std::string& folder, std::string_view marker = {}) const;
    // Whether every entry of seen, from a stamped listing of folder, still has
    // the stamp it had: stat only, one call for all. False when any changed
    // or when stamps cannot be had.
    bool stampsUnchanged(const std::string& folder, const std::vector<SeenEntry>& seen) const;

    Result<Attributes> attributes(const std::string& path) const;
    Status setNormal(const std::string& path);
    // Sets read-only, hidden, system and archive as given (folder is ignored).
    Status setAttributes(const std::string& path, const Attributes& attributes);

    // Byte for byte, between any two drives; replaces an existing target so
    // that a reader sees the old file or the whole new one; refuses a
    // read-only target. The copy has normal attributes.
    Status copy(const std::string& source, const std::string& target);
    // Each (source, target) copied as copy() does, in order, each with its own
    // outcome; with stopAtFailure the outcomes end at the first failure and
    // no later target is touched, and when a target is certain to refuse its
    // copy before anything is written (a missing folder, a folder or a
    // read-only file in its place) nothing is: the copies before it are
    // NotAttempted.
    // Copies onto one drive are made together where that takes fewer steps
    // (a disk image takes them in one mtools run). before is asked once, as
    // BeforeReplacing (Drive.h) says, before the first target is touched.
    std::vector<Status> copyAll(const std::vector<std::pair<std::string, std::string>>& pairs, bool stopAtFailure,
                                const std::function<Status()>& before = {});
    // Why a copy onto target, or a removal of it, is bound to fail before
    // anything is written: a missing folder on the way, a folder in its
    // place, a read-only file (readOnlyRefuses); ok otherwise.
    Status canReplace(const std::string& target, bool readOnlyRefuses = true) const;
    // One file; refuses a read-only file and a folder.
    Status remove(const std::string& path);
    // Every plain file that a pattern such as "Group\Set\*.*" matches, hidden,
    // system and read-only ones included; folders are left. All are tried; the
    // first failure is reported. No match is no error; a missing folder is.
    Status removeFiles(const std::string& pattern);
    Status makeFolder(const std::string& path);
    // An empty folder only; never a drive root, a mapped folder or the current directory.
    Status removeFolder(const std::string& path);
    // Gives a file or folder a new name, or moves it into another folder of
    // the same drive, in one step: a reader sees it at one place or the
    // other, whole. Refuses when anything has the new name already, in any
    // letter case; nothing is replaced. On disk once the drive is flushed.
    Status rename(const std::string& from, const std::string& to);
    // A new file with content; refused where anything has that name. Made
    // for many files in a row (an import), it is on disk only once the drive
    // is flushed: one flush costs far less than one for each file.
    Status createFile(const std::string& path, const std::string& content);
    // Everything written to the drive of path so far, on its disk.
    Status flush(const std::string& path);
    // Opens for writing and closes: an existing file is emptied.
    Status createEmpty(const std::string& path);

    Result<std::string> readFile(const std::string& path) const;
    // Replaces the file's content atomically (temporary file, then rename).
    Status writeFile(const std::string& path, const std::string& content);

    // The process's working directory as a Windows path, without a trailing
    // backslash unless it is a drive root ("C:\").
    std::string currentDirectory() const;
    Status setCurrentDirectory(const std::string& path);

    // The partitions of the disk image that the drive of path lies on, and
    // its size as the disk (a qcow2 image's virtual size); an error for a
    // drive that is no disk image, or one whose disk cannot be read.
    Result<DiskLayout> diskLayout(const std::string& path) const;

    // Whether the drive of path can be used at all: why not (a disk image
    // that is missing, cut short, of a kind refused, whose backing file is gone).
    Status usable(const std::string& path) const;

    // The first mount whose drive cannot be used (a disk image of a kind
    // that is refused, or one that holds no FAT volume), saying why.
    Status checkDrives() const;

private:
    std::shared_ptr<const DriveMap> map_;
};

}  // namespace vistrel::fs
