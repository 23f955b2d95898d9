/*
 * Deletes, moves and dissolves the folders of sets and groups. Failures are added to the caller's
 * problem list, and the work goes on wherever the remaining steps still make sense. Links are
 * looked for before anything is changed. Folders are removed only once they are empty, so
 * unexpected contents stay and are named to the user. Dissolving a group moves its sets one by one
 * and then tries to remove the group, just as deleting a group does after its sets.
 */
#include "library/SetFolders.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "library/Links.h"
#include "library/ScreenSlots.h"
#include "platform/fs/WinPath.h"

namespace vistrel {

namespace {

constexpr std::size_t kNamesShown = 6;  // a folder's leftovers named in a message

// Eight names give the first six, then "and 2 more".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

std::string leftInPlace(const std::string& folder, const std::vector<std::string>& names) {
    return folder + " was left in place: it still holds " + listed(names) + ".";
}

// Removes an empty folder; one that still holds something is named with what it holds.
bool removeEmptyFolder(fs::FileSystem& fs, const std::string& folder, Problems& problems) {
    auto removed = fs.removeFolder(folder);
    if (removed) return true;
    // The contents are read only after the removal failed, to name them in the message. If they
    // cannot be listed, the file system's own error text is used instead.
    std::vector<std::string> names = folderContents(fs, folder);
    problems.push_back(removed.error().code == fs::ErrorCode::NotEmpty && !names.empty()
                           ? leftInPlace(folder, names)
                           : removed.error().message());
    return false;
}

std::string screenIn(const std::string& folder, int slot) {
    return folder + "\\" + slotFile(slot);
}

// The marker file and the group folder go only when nothing else is left in
// it, so that a group that keeps some of its contents stays a group.
void removeGroupFolder(fs::FileSystem& fs, const std::string& group, Problems& problems) {
    // The marker is set apart from the rest and keeps the spelling found on disk.
    std::vector<std::string> others;
    std::string marker;
    for (const std::string& name : folderContents(fs, group)) {
        if (fs::sameName(name, "group.txt"))
            marker = name;
        else
            others.push_back(name);
    }
    if (!others.empty()) {
        problems.push_back(leftInPlace(group, others));
        return;
    }
    // If the marker cannot be deleted, the folder is not tried, as it could not be empty.
    if (!marker.empty()) {
        if (auto removed = fs.remove(group + "\\" + marker); !removed) {
            problems.push_back(removed.error().message());
            return;
        }
    }
    removeEmptyFolder(fs, group, problems);
}

}  // namespace

// Brings "Group\" and "Group" to one form, so that a backslash and a name can be appended. A drive
// root such as "C:\" keeps its backslash.
std::string folderPath(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    return folder;
}

// Only a clear "not found" makes a name free. Other errors count as taken, so a folder that cannot
// be examined is not mistaken for a free place.
bool nameTaken(const fs::FileSystem& fs, const std::string& path) {
    auto found = fs.attributes(path);
    return found.ok() || found.error().code != fs::ErrorCode::NotFound;
}

// An empty result does not prove that the folder is empty: a path without a host path gives one
// too, and an error while reading ends the list early. Sorting gives messages a steady order,
// which directory iteration does not promise.
std::vector<std::string> folderContents(const fs::FileSystem& fs, const std::string& folder) {
    std::vector<std::string> names;
    auto host = fs.hostPath(folder);
    if (!host) return names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Originals and Default are not counted as sets, so deleting or dissolving a group passes over
// them. They then turn up among its leftovers, and the group folder stays.
fs::Result<std::vector<std::string>> groupSets(const fs::FileSystem& fs, const std::string& group) {
    auto entries = fs.listFolder(group, fs::Filter::Folders);
    if (!entries) return entries.error();
    std::vector<std::string> sets;
    for (const fs::FolderEntry& entry : entries.value())
        if (entry.folder && entry.name != "Originals" && entry.name != "Default") sets.push_back(entry.name);
    return sets;
}

namespace {

// The sets of a group that is to be emptied, or nothing when the group is a
// link (never changed through) or cannot be listed; either is told in problems.
std::optional<std::vector<std::string>> setsToHandle(const fs::FileSystem& fs, const std::string& folder,
                                                     Problems& problems) {
    if (isLink(fs, folder)) {
        problems.push_back(linkLeftAlone(fs, folder));
        return std::nullopt;
    }
    auto sets = groupSets(fs, folder);
    if (!sets) {
        problems.push_back(sets.error().message());
        return std::nullopt;
    }
    return std::move(sets.value());
}

}  // namespace

void deleteSetFolder(fs::FileSystem& fs, const std::string& folder, Problems& problems) {
    const std::string set = folderPath(folder);
    // This covers the set itself and the folder it lies in; either being a link would carry the
    // deletions elsewhere.
    if (const std::string link = linkOnTheWay(fs, set); !link.empty()) {
        problems.push_back(linkLeftAlone(fs, link));
        return;
    }
    // Only the three screen files are deleted. Any other file in the set makes the folder removal
    // below fail, and the user is told its name.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string screen = screenIn(set, slot);
        if (!fs.exists(screen, fs::Filter::Hidden)) continue;
        if (auto removed = fs.remove(screen); !removed) problems.push_back(removed.error().message());
    }
    removeEmptyFolder(fs, set, problems);
}

void deleteGroupFolder(fs::FileSystem& fs, const std::string& group, Problems& problems) {
    const std::string folder = folderPath(group);
    const auto sets = setsToHandle(fs, folder, problems);
    if (!sets) return;
    // One set's failure does not stop the others; what remains of it keeps the group folder in
    // place.
    for (const std::string& name : *sets) {
        const std::string set = folder + "\\" + name;
        if (isLink(fs, set)) {
            problems.push_back(linkLeftAlone(fs, set));
            continue;
        }
        // Unlike deleteSetFolder, this is not limited to the three screens, but it is a removal of
        // files: a folder inside the set still keeps the set in place.
        if (auto removed = fs.removeFiles(set + "\\*.*"); !removed) problems.push_back(removed.error().message());
        removeEmptyFolder(fs, set, problems);
    }
    removeGroupFolder(fs, folder, problems);
}

bool moveSetFolder(fs::FileSystem& fs, const std::string& from, const std::string& to, Problems& problems) {
    const std::string source = folderPath(from);
    const std::string target = folderPath(to);
    // For the target its parent is checked, since the target itself is made only below: for
    // "C:\Lib\Group\Set" that is "C:\Lib\Group" and, through linkOnTheWay, "C:\Lib".
    for (const std::string& way : {source, target.substr(0, target.find_last_of('\\'))}) {
        if (const std::string link = linkOnTheWay(fs, way); !link.empty()) {
            problems.push_back(linkLeftAlone(fs, link));
            return false;
        }
    }
    if (auto made = fs.makeFolder(target); !made) {
        problems.push_back(made.error().message());
        return false;
    }
    // Every screen is copied before any is deleted: a refused copy leaves the
    // set whole where it was.
    std::vector<int> copied;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A set need not have all three screens; a missing one is skipped and not recorded as
        // copied.
        if (!fs.exists(screenIn(source, slot), fs::Filter::Hidden)) continue;
        if (auto copy = fs.copy(screenIn(source, slot), screenIn(target, slot)); !copy) {
            problems.push_back(copy.error().message());
            // Only the copies made by this call are undone, after which the new folder should be
            // empty and can go. The source has not been touched yet.
            for (int done : copied)
                if (auto undone = fs.remove(screenIn(target, done)); !undone)
                    problems.push_back(undone.error().message());
            removeEmptyFolder(fs, target, problems);
            return false;
        }
        copied.push_back(slot);
    }
    // A screen that cannot be deleted here is reported, yet the move still counts as done, because
    // the target has every screen that was copied. The source folder then stays with what is left.
    for (int slot : copied)
        if (auto removed = fs.remove(screenIn(source, slot)); !removed) problems.push_back(removed.error().message());
    removeEmptyFolder(fs, source, problems);
    return true;
}

void dissolveGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& group, Problems& problems) {
    const std::string folder = folderPath(group);
    const auto sets = setsToHandle(fs, folder, problems);
    if (!sets) return;
    for (const std::string& name : *sets) {
        const std::string set = folder + "\\" + name;
        // libraryRoot must end in a backslash, as the name is appended directly: "C:\Lib\" and
        // "Sea" give "C:\Lib\Sea".
        const std::string moved = libraryRoot + name;
        // Tested before the move so that a set is never mixed into a folder that is already there.
        if (nameTaken(fs, moved)) {
            problems.push_back(set + " stays in the group: " + moved + " already exists.");
            continue;
        }
        moveSetFolder(fs, set, moved, problems);
    }
    // A set that stayed behind, for a taken name or a failed move, is found here among the
    // contents and keeps both the group folder and its marker.
    removeGroupFolder(fs, folder, problems);
}

}  // namespace vistrel
