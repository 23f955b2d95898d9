#pragma once
// Windows file semantics over a POSIX host: drive-letter paths with backslashes
// mapped through mounts to host folders, case-insensitive names, DOS attributes,
// attribute-filtered listings and atomic copies. Nothing here includes Qt.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Mounts.h"
#include "platform/fs/Result.h"

namespace vistrel::fs {

// Which entries a listing returns, besides ordinary, read-only and archive files.
enum class Filter {
    Normal,   // nothing more: no hidden, no system file, no folder
    Hidden,   // hidden files too (still no system file, no folder)
    Folders,  // folders, "." and ".." too (still no hidden or system entry)
};

struct Attributes {
    bool folder = false;
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
};

class FileSystem;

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

// A name from a folder listing with its folder attribute.
struct FolderEntry {
    std::string name;
    bool folder = false;
};

// The sub-folders of a folder, and whether it holds a given file.
struct SubFolders {
    std::vector<std::string> names;  // what listFolder(folder, Filter::Folders) gives as folders, in its order
    bool holdsMarker = false;        // exists(folder + "\" + marker, Filter::Normal)
};

class FileSystem {
public:
    explicit FileSystem(MountTable mounts);

    // Mounts from $XDG_CONFIG_HOME/vistrel/drives.ini with the defaults for
    // what the file leaves out; makes the default C: folder on first use.
    static FileSystem fromEnvironment();
    // The same for a given environment (tests point it at temporary folders).
    static FileSystem fromEnvironment(const Environment& env);

    const MountTable& mounts() const { return mounts_; }

    // The host path a Windows path names, resolved case-insensitively. The
    // last component need not exist (it keeps the spelling given).
    Result<std::filesystem::path> hostPath(const std::string& path) const;
    // A host path shown as a Windows path through the mounts ("" if unmapped).
    std::string windowsPath(const std::filesystem::path& host) const;

    // The Windows directory without a trailing backslash, e.g. "C:\WINDOWS".
    std::string windowsDirectory() const { return mounts_.windowsDirectory; }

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

    Result<Attributes> attributes(const std::string& path) const;
    Status setNormal(const std::string& path);
    // Sets read-only, hidden, system and archive as given (folder is ignored).
    Status setAttributes(const std::string& path, const Attributes& attributes);

    // Byte for byte; replaces an existing target atomically; refuses a
    // read-only target. The copy has normal attributes.
    Status copy(const std::string& source, const std::string& target);
    // One file; refuses a read-only file and a folder.
    Status remove(const std::string& path);
    // Every plain file that a pattern such as "Group\Set\*.*" matches, hidden,
    // system and read-only ones included; folders are left. All are tried; the
    // first failure is reported. No match is no error; a missing folder is.
    Status removeFiles(const std::string& pattern);
    Status makeFolder(const std::string& path);
    // An empty folder only; never a drive root, a mapped folder or the current directory.
    Status removeFolder(const std::string& path);
    // Opens for writing and closes: an existing file is emptied.
    Status createEmpty(const std::string& path);

    Result<std::string> readFile(const std::string& path) const;
    // Replaces the file's content atomically (temporary file, then rename).
    Status writeFile(const std::string& path, const std::string& content);

    // The process's working directory as a Windows path, without a trailing
    // backslash unless it is a drive root ("C:\").
    std::string currentDirectory() const;
    Status setCurrentDirectory(const std::string& path);

private:
    // The host path of a Windows path spelled exactly as given, looked up
    // nowhere: relative to "." for a path below the current directory.
    // nullopt for a path that leans on more than that.
    std::optional<std::filesystem::path> spelledHostPath(const std::string& path) const;

    MountTable mounts_;
};

}  // namespace vistrel::fs
