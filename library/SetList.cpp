#include "library/SetList.h"

#include <algorithm>

namespace vistrel {

namespace {

bool reservedName(const std::string& name) {
    return name == "." || name == ".." || name == "Originals" || name == "Default";
}

// The listable sub-folders of folder in listing order, reserved names left
// out; none when the folder cannot be listed (removed meanwhile), which must
// not stop the scan.
fs::SubFolders subFolders(const fs::FileSystem& fs, const std::string& folder, std::string_view marker = {}) {
    auto listed = fs.listSubFolders(folder, marker);
    if (!listed) return {};
    std::erase_if(listed.value().names, reservedName);
    return std::move(listed.value());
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

    const std::vector<std::string> topLevel = subFolders(fs, values.LibraryRoot).names;
    for (const std::string& name : topLevel) add(name + "\\");
    // Every top-level folder is looked into, also those past the limit, so that
    // leftOut counts all that is missing. "Name\" + "\" is relative to the library
    // root; the leading ".\" keeps a name such as "C:" from reading as a drive.
    for (const std::string& name : topLevel) {
        const std::string entry = name + "\\";
        const fs::SubFolders inside = subFolders(fs, ".\\" + entry + "\\", kGroupMarker);
        if (inside.holdsMarker) result.groups.insert(entry);
        for (const std::string& child : inside.names) add(entry + child);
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
