/*
 * Checks a typed group name and makes the group as a folder with an empty group.txt inside.
 * checkNewGroup only looks and newGroupRefusal words its answer; makeNewGroup does not check the
 * name again, so it is meant for a name found Ready.
 */
#include "library/commands/NewGroup.h"

#include "library/commands/FolderName.h"

namespace vistrel {

std::string newGroupRefusal(NewGroupCheck check) {
    switch (check) {
        case NewGroupCheck::NameTaken: return kNameExists;
        case NewGroupCheck::UnusableName: return unusableNameText("group");
        case NewGroupCheck::Ready:
        case NewGroupCheck::Nothing: break;
    }
    return "";
}

NewGroupCheck checkNewGroup(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name) {
    if (name.empty()) return NewGroupCheck::Nothing;
    // Asked before the name's form, so "S*" in a library holding "Sun" is reported as taken, not
    // as unusable.
    if (fs.exists(libraryRoot + name, fs::Filter::Folders)) return NewGroupCheck::NameTaken;
    if (!isPlainFolderName(name)) return NewGroupCheck::UnusableName;
    return NewGroupCheck::Ready;
}

std::optional<Failure> makeNewGroup(fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name) {
    const std::string folder = libraryRoot + name;
    if (auto made = fs.makeFolder(folder); !made)
        return Failure{"The group " + folder + " could not be made.", {made.error().message()}};
    auto marked = fs.createEmpty(folder + "\\group.txt");
    // The heading below has no full stop yet, because the result of the clean-up decides how the
    // sentence ends.
    if (marked) return std::nullopt;
    // Without its marker the folder would show as an empty set: take it back.
    Failure failure{"The group " + folder + " could not be made", {marked.error().message()}};
    if (auto removed = fs.removeFolder(folder); removed) {
        failure.heading += ".";
    } else {
        failure.heading += "; its folder is left behind without its group.txt.";
        failure.reasons.push_back(removed.error().message());
    }
    return failure;
}

}  // namespace vistrel
