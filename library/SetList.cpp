#include "library/SetList.h"

#include <algorithm>
#include <future>
#include <span>
#include <system_error>

namespace vistrel {

namespace {

// Below this many top-level folders a second thread costs more than it saves.
constexpr std::size_t kSecondThreadFrom = 512;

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

// What a run of top-level folders holds, in their order.
struct Inside {
    std::vector<std::string> entries;  // "Name\Child"
    std::vector<std::string> groups;   // "Name\"
};

Inside lookInside(const fs::FileSystem& fs, std::span<const std::string> names) {
    Inside found;
    for (const std::string& name : names) {
        const std::string entry = name + "\\";
        // "Name\" + "\" is relative to the library root; the leading ".\" keeps
        // a name such as "C:" from reading as a drive.
        const fs::SubFolders inside = subFolders(fs, ".\\" + entry + "\\", kGroupMarker);
        if (inside.holdsMarker) found.groups.push_back(entry);
        for (const std::string& child : inside.names) found.entries.push_back(entry + child);
    }
    return found;
}

// The top-level folders looked into in order; a large library in two halves
// at once, since most of the time goes on waiting for the file system.
std::vector<Inside> lookInside(const fs::FileSystem& fs, const std::vector<std::string>& names) {
    std::vector<Inside> parts;
    const std::span<const std::string> all(names);
    if (names.size() >= kSecondThreadFrom) {
        const std::size_t half = names.size() / 2;
        try {
            auto second = std::async(std::launch::async, [&fs, all, half] { return lookInside(fs, all.subspan(half)); });
            parts.push_back(lookInside(fs, all.first(half)));
            parts.push_back(second.get());
            return parts;
        } catch (const std::system_error&) {
            parts.clear();  // no second thread to be had: one does it all
        }
    }
    parts.push_back(lookInside(fs, all));
    return parts;
}

}  // namespace

ScanResult ScanSetList(const fs::FileSystem& fs, ProgramValues& values, int limit) {
    ScanResult result;
    values.SetList.clear();
    values.SetGroups.clear();
    auto add = [&](std::string entry) {
        if (values.SetList.size() < static_cast<std::size_t>(std::max(limit, 0)))
            values.SetList.push_back(std::move(entry));
        else
            ++result.leftOut;
    };

    const std::vector<std::string> topLevel = subFolders(fs, values.LibraryRoot).names;
    for (const std::string& name : topLevel) add(name + "\\");
    // Every top-level folder is looked into, also those past the limit, so that
    // leftOut counts all that is missing.
    for (Inside& part : lookInside(fs, topLevel)) {
        for (std::string& group : part.groups) values.SetGroups.insert(std::move(group));
        for (std::string& entry : part.entries) add(std::move(entry));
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
