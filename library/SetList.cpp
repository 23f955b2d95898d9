#include "library/SetList.h"

#include <algorithm>

namespace vistrel {

namespace {

bool reservedName(const std::string& name) {
    return name == "." || name == ".." || name == "Originals" || name == "Default";
}

// The listable sub-folders of folder in listing order; none when the folder
// cannot be listed (removed meanwhile), which must not stop the scan.
std::vector<std::string> subFolders(const fs::FileSystem& fs, const std::string& folder) {
    std::vector<std::string> names;
    auto entries = fs.listFolder(folder, fs::Filter::Folders);
    if (!entries) return names;
    for (fs::FolderEntry& entry : entries.value())
        if (entry.folder && !reservedName(entry.name)) names.push_back(std::move(entry.name));
    return names;
}

}  // namespace

ScanResult ScanSetList(const fs::FileSystem& fs, ProgramValues& values, int limit) {
    ScanResult result;
    values.SetList.clear();
    auto add = [&](std::string entry) {
        if (values.SetList.size() < static_cast<std::size_t>(std::max(limit, 0)))
            values.SetList.push_back(std::move(entry));
        else
            ++result.leftOut;
    };

    const std::vector<std::string> topLevel = subFolders(fs, values.LibraryRoot);
    for (const std::string& name : topLevel) add(name + "\\");
    // Every top-level folder is looked into, also those past the limit, so that
    // leftOut counts all that is missing. "Name\" + "\" is relative to the library
    // root; the leading ".\" keeps a name such as "C:" from reading as a drive.
    for (const std::string& name : topLevel) {
        const std::string entry = name + "\\";
        for (const std::string& child : subFolders(fs, ".\\" + entry + "\\")) add(entry + child);
    }
    values.SetCount = static_cast<int>(values.SetList.size());
    return result;
}

void SortSetList(ProgramValues& values) {
    // std::string compares bytes as unsigned char, a prefix before the longer text.
    std::sort(values.SetList.begin(), values.SetList.end());
    values.SetCount = static_cast<int>(values.SetList.size());
}

}  // namespace vistrel
