#include "library/commands/NewSet.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "library/Links.h"
#include "library/commands/FolderName.h"

namespace vistrel {

std::string newSetRefusal(NewSetCheck check) {
    switch (check) {
        case NewSetCheck::NoName: return "You must specify a filename.";
        case NewSetCheck::NoScreen: return "You must choose at least one screen to make a set.";
        case NewSetCheck::NameTaken: return kNameExists;
        case NewSetCheck::UnusableName: return unusableNameText("set");
        case NewSetCheck::NotAllThree: return "You must have all three screens to create a Default set.";
        case NewSetCheck::Ready:
        case NewSetCheck::Nothing: break;
    }
    return "";
}

std::string newSetTarget(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& target) {
    if (target != "Default" && !fs.exists(libraryRoot + target + "\\group.txt", fs::Filter::Normal)) return "First";
    return target;
}

NewSetPlan planNewSet(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& name,
                      const std::string& target, const ChosenScreens& chosen) {
    const auto filled = [](const std::string& file) { return !file.empty(); };
    const bool anyFilled = std::any_of(chosen.begin(), chosen.end(), filled);
    const bool allFilled = std::all_of(chosen.begin(), chosen.end(), filled);
    const bool rootTarget = target == "First" || target.empty();

    if (name.empty()) return {anyFilled ? NewSetCheck::NoName : NewSetCheck::Nothing, "", false};
    if (name == "Default") {
        if (!allFilled) return {NewSetCheck::NotAllThree, "", false};
        // An existing Default set is replaced, not refused.
        return {NewSetCheck::Ready, rootTarget || target == "Default" ? std::string("Default") : target + "Default",
                true};
    }
    if (!anyFilled) return {NewSetCheck::NoScreen, "", false};
    // The root is asked whatever the target; a wildcard in the name matches as one.
    if (fs.exists(libraryRoot + name, fs::Filter::Folders)) return {NewSetCheck::NameTaken, "", false};
    if (!isPlainFolderName(name)) return {NewSetCheck::UnusableName, "", false};
    const std::string folder = rootTarget ? name : target == "Default" ? std::string("Default") : target + name;
    // A set of that name inside the group is never merged into.
    if (!rootTarget && fs.exists(libraryRoot + folder, fs::Filter::Folders)) return {NewSetCheck::NameTaken, "", false};
    return {NewSetCheck::Ready, folder, false};
}

namespace {

struct CopyFailure {
    std::string source;  // "" when the folder could not be entered
    fs::Error error;
};

// Copies each chosen file into the folder under its slot's name, from inside
// the folder; names what it copied. The library root is the working folder
// again afterwards, whatever happened.
std::optional<CopyFailure> copyChosenFiles(fs::FileSystem& fs, const std::string& libraryRoot,
                                           const std::string& folderPath, const ChosenScreens& chosen,
                                           std::vector<std::string>& copied, Failures& failures) {
    std::optional<CopyFailure> failure;
    if (auto entered = fs.setCurrentDirectory(folderPath); !entered) {
        failure = CopyFailure{"", entered.error()};
    } else {
        for (int slot = 0; slot < kSlotCount && !failure; ++slot) {
            const std::string& source = chosen[slot];
            if (source.empty()) continue;
            const std::string target(kScreenSlots[slot].fileName);
            if (auto done = fs.copy(source, target); !done)
                failure = CopyFailure{source, done.error()};
            else
                copied.push_back(target);
        }
    }
    if (auto back = fs.setCurrentDirectory(libraryRoot); !back)
        failures.push_back({"The current folder could not be set back to " + libraryRoot + ".", {back.error().message()}});
    return failure;
}

}  // namespace

NewSetResult makeNewSet(fs::FileSystem& fs, const std::string& libraryRoot, const NewSetPlan& plan,
                        const ChosenScreens& chosen) {
    NewSetResult result;
    // A chosen file that has gone since it was chosen stops everything before
    // an existing set is touched.
    for (const std::string& source : chosen) {
        if (source.empty()) continue;
        if (auto found = fs.attributes(source); !found) {
            result.failures.push_back(
                {"The chosen screen " + source + " could not be found; nothing was made.", {found.error().message()}});
            return result;
        }
    }

    const std::string folderPath = libraryRoot + plan.folder;
    // Nothing is written through a link: not into a linked group or set, not over a linked screen.
    std::vector<std::string> written{folderPath};
    for (const ScreenSlot& slot : kScreenSlots) written.push_back(folderPath + "\\" + std::string(slot.fileName));
    for (const std::string& path : written) {
        const std::string link = linkOnTheWay(fs, path);
        if (link.empty()) continue;
        result.failures.push_back({"The set " + folderPath + " could not be made.", {linkLeftAlone(fs, link)}});
        return result;
    }
    bool madeFolder = false;
    if (!plan.replaces || !fs.exists(folderPath, fs::Filter::Folders)) {
        if (auto made = fs.makeFolder(folderPath); !made) {
            result.failures.push_back({"The set " + folderPath + " could not be made.", {made.error().message()}});
            return result;
        }
        madeFolder = true;
    }

    std::vector<std::string> copied;
    Failures setBack;
    const std::optional<CopyFailure> failure = copyChosenFiles(fs, libraryRoot, folderPath, chosen, copied, setBack);
    if (!failure) {
        result.made = true;
        result.failures = std::move(setBack);
        return result;
    }

    Failure told{failure->source.empty() ? "The screens could not be copied into " + folderPath
                                         : "The screen " + failure->source + " could not be copied into " + folderPath,
                 {failure->error.message()}};
    if (madeFolder) {
        // Take back the new folder, so that trying again finds no half-made set;
        // a file that stays keeps the folder, which is then said below.
        for (const std::string& name : copied) (void)fs.remove(folderPath + "\\" + name);
        if (auto removed = fs.removeFolder(folderPath); removed) {
            told.heading += "; nothing was made.";
        } else {
            told.heading += ", which is left incomplete.";
            told.reasons.push_back(removed.error().message());
        }
    } else {
        told.heading += copied.empty() ? "; nothing was changed." : ", which is left incomplete.";
    }
    result.failures = std::move(setBack);
    result.failures.push_back(std::move(told));
    return result;
}

}  // namespace vistrel
