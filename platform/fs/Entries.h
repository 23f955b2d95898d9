#pragma once
// What listings and attribute calls hand back, the same for every kind of drive.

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

// The sub-folders of a folder, and whether it holds a given file.
struct SubFolders {
    std::vector<std::string> names;  // what listFolder(folder, Filter::Folders) gives as folders, in its order
    bool holdsMarker = false;        // exists(folder + "\" + marker, Filter::Normal)
};

}  // namespace vistrel::fs
