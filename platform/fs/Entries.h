#pragma once
// What listings and attribute calls hand back, the same for every kind of drive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Whether a listing with filter shows an entry with these attributes.
inline bool passesFilter(Filter filter, bool folder, bool hidden, bool system) {
    if (system) return false;
    if (folder) return filter == Filter::Folders && !hidden;
    return !hidden || filter == Filter::Hidden;
}

// A name from a folder listing with its folder attribute.
struct FolderEntry {
    std::string name;
    bool folder = false;
};

// What the host's stat tells of an entry: which file it is and when its
// contents and its own attributes last changed. On the file systems that give
// stamps, an entry whose stamp is the same holds the same names and has the
// same attributes (a hidden bit lives in an extended attribute, and writing
// one moves the change time). The default stamp stands for nothing there.
struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::int64_t changed = 0;
    bool operator==(const Stamp&) const = default;
};

// An entry a listing looked at, with its stamp at the time.
struct SeenEntry {
    std::string name;
    Stamp stamp;
    bool listed = false;  // among the listing's names
};

// The sub-folders of a folder, and whether it holds a given file.
struct SubFolders {
    std::vector<std::string> names;  // what listFolder(folder, Filter::Folders) gives as folders, in its order
    bool holdsMarker = false;        // exists(folder + "\" + marker, Filter::Normal)
    // Asked for with stamps on a drive that gives them: in listing order, every
    // entry whose change could change names or holdsMarker without changing the
    // folder's own stamp (each folder, each name like the marker, each link),
    // names among them. None where stamps cannot be trusted.
    std::optional<std::vector<SeenEntry>> seen;
};

}  // namespace vistrel::fs
