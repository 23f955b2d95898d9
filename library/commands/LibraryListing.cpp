/*
 * Scans the library into SetList, sorts it, and flattens it into the order of the tree. Top-level
 * entries end in a backslash and nested ones do not, which is how the passes tell them apart;
 * SetGroups then separates groups from plain sets.
 */
#include "library/commands/LibraryListing.h"

#include <unordered_map>

#include "library/SetList.h"

namespace vistrel {

namespace {

bool isTopLevelEntry(const std::string& entry) { return !entry.empty() && entry.back() == '\\'; }

}  // namespace

std::vector<ListedFolder> listLibrary(const fs::FileSystem& fs, ProgramValues& values, int* leftOut) {
    const ScanResult scan = ScanSetList(fs, values);
    SortSetList(values);
    if (leftOut) *leftOut = scan.leftOut;
    const std::vector<std::string>& list = values.SetList;
    using Kind = ListedFolder::Kind;

    // Groups with their sets.
    std::vector<ListedFolder> listed;
    std::unordered_map<std::string, std::vector<std::string>> setsOf;
    for (const std::string& entry : list) {
        if (isTopLevelEntry(entry) || !values.SetGroups.count(entry.substr(0, entry.find('\\') + 1))) continue;
        // For "G\Moon" the text up to and including the first backslash is "G\", so the set is
        // filed under that group as "G\Moon\".
        setsOf[entry.substr(0, entry.find('\\') + 1)].push_back(entry + "\\");
    }
    for (const std::string& entry : list) {
        if (!isTopLevelEntry(entry) || !values.SetGroups.count(entry)) continue;
        listed.push_back({Kind::Group, entry});
        for (const std::string& set : setsOf[entry]) listed.push_back({Kind::Set, set});
    }
    // Sets outside groups, with the folders a set folder holds beneath it.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        if (!isTopLevelEntry(entry) || values.SetGroups.count(entry)) continue;
        listed.push_back({Kind::Set, entry});
        // Relies on the sort placing nested entries straight after their parent: "Sun\Old" after
        // "Sun\" is listed as "Sun\Old\", and the first entry without the prefix ends the run. The
        // outer loop later passes over these entries because they are not top-level.
        for (std::size_t j = i + 1; j < list.size() && list[j].starts_with(entry); ++j)
            listed.push_back({Kind::Set, list[j] + "\\"});
    }
    if (fs.exists(values.LibraryRoot + "Originals", fs::Filter::Folders)) listed.push_back({Kind::Originals, "Originals\\"});
    if (fs.exists(values.LibraryRoot + "Default", fs::Filter::Folders)) listed.push_back({Kind::Default, "Default\\"});
    return listed;
}

}  // namespace vistrel
