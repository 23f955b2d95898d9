// Deleting sets and groups, dissolving a group, and the commands that look
// after the Originals and Default sets.

#include <QTreeWidgetItemIterator>
#include <system_error>

#include "dialogs/frmNewSet.h"
#include "library/Links.h"
#include "library/ScreenSlots.h"
#include "library/SetFolders.h"
#include "mainwindow/TreeNodes.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

// A key that names a folder below the library root: "Name\" or "Group\Set\".
bool isFolderKey(const std::string& key) { return !key.empty() && key != "First" && key.back() == '\\'; }

bool isFolder(const fs::FileSystem& fs, const std::string& path) {
    auto attributes = fs.attributes(folderPath(path));
    return attributes && attributes->folder;
}

bool sameFile(const fs::FileSystem& fs, const std::string& a, const std::string& b) {
    auto hostA = fs.hostPath(a);
    auto hostB = fs.hostPath(b);
    std::error_code ec;
    return hostA && hostB && std::filesystem::equivalent(*hostA, *hostB, ec);
}

// Asks the group commands' question; the folder of the selected group when
// the answer is Yes and the selection really is a group, else "".
std::string confirmedGroup(const fs::FileSystem& fs, DialogService& dialogs, const std::string& libraryRoot,
                           const std::string& selectedKey, const QString& question) {
    if (dialogs.message({question, QStringLiteral("Delete Logo Group"), MessageButtons::YesNo,
                         MessageIcon::Question}) != MessageAnswer::Yes)
        return "";
    // Only a group is acted on; any other selection was not what the question meant.
    const std::string group = libraryRoot + selectedKey;
    if (!isFolderKey(selectedKey) || !isFolder(fs, group) || !fs.exists(group + "group.txt", fs::Filter::Normal))
        return "";
    return group;
}

void reportProblems(DialogService& dialogs, const QString& heading, const Problems& problems) {
    if (problems.empty()) return;
    QString text = heading + QStringLiteral("\n");
    for (const std::string& line : problems) text += QStringLiteral("\n") + QString::fromStdString(line);
    dialogs.message(failureMessage(text));
}

}  // namespace

void frmVistrel::mnuLogoDelSet_Click() {
    const std::string folder = values_.LibraryRoot + SelectedKey;
    if (!isFolderKey(SelectedKey) || !isFolder(fs_, folder)) return;
    if (fs_.exists(folder + "group.txt", fs::Filter::Normal)) return;

    if (SelectedKey == "Default\\") {
        if (dialogs_.message({QStringLiteral("Are you sure you want to delete your Default Set?"),
                              QStringLiteral("Delete a set"), MessageButtons::YesNo, MessageIcon::None}) !=
            MessageAnswer::Yes)
            return;
        Problems problems;
        deleteSetFolder(fs_, folder, problems);
        Form_Activate();
        reportProblems(dialogs_, QStringLiteral("Your Default set could not be deleted completely."), problems);
        return;
    }
    if (SelectedKey == "Originals\\") {
        dialogs_.message({QStringLiteral("You cannot delete your Originals Set"), QStringLiteral("Delete a Set"),
                          MessageButtons::OK, MessageIcon::None});
        return;
    }

    Problems problems;
    deleteSetFolder(fs_, folder, problems);
    Form_Activate();
    for (ImageBox* preview : imgNewLogos) preview->setPicture({});
    reportProblems(dialogs_, QStringLiteral("The set could not be deleted completely."), problems);
}

void frmVistrel::mnuLogoDelGroup_Click() {
    const std::string group =
        confirmedGroup(fs_, dialogs_, values_.LibraryRoot, SelectedKey,
                       QStringLiteral("Are you sure you want to delete the current Group and all it's Sets?"));
    if (group.empty()) return;

    Problems problems;
    deleteGroupFolder(fs_, group, problems);
    if (problems.empty()) {
        // The group's node goes with its sets; the rest of the tree keeps its state.
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            if (nodeKey(*it) == SelectedKey) {
                delete *it;
                break;
            }
        }
        SelectedKey = "";
        // Nothing is selected, so nothing is highlighted either.
        TreeView1->clearCurrent();
        return;
    }
    // Some of it stayed: the tree shows what is really there.
    Form_Activate();
    reportProblems(dialogs_, QStringLiteral("The group could not be deleted completely."), problems);
}

void frmVistrel::mnuLogoRemGroup_Click() {
    const std::string group = confirmedGroup(
        fs_, dialogs_, values_.LibraryRoot, SelectedKey,
        QStringLiteral("Are you sure you want to remove the current Group\rand move all its Sets up one level?"));
    if (group.empty()) return;

    Problems problems;
    dissolveGroup(fs_, values_.LibraryRoot, group, problems);
    Form_Activate();
    reportProblems(dialogs_, QStringLiteral("The group could not be removed completely."), problems);
}

void frmVistrel::mnuLogoOriginal_Click() {
    const std::string originals = values_.LibraryRoot + "Originals";
    if (!fs_.exists(originals, fs::Filter::Folders)) {
        if (auto made = fs_.makeFolder(originals); !made)
            reportFailure(QStringLiteral("Your Originals set could not be made."), made.error());
        return;
    }
    if (dialogs_.message({QStringLiteral("Are you sure you want to copy your New Logo Settings into your Originals set?"),
                          QStringLiteral("Recreating Originals Set"), MessageButtons::YesNo, MessageIcon::None}) !=
        MessageAnswer::Yes)
        return;

    Problems problems;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& source = values_.newPath(slot);
        const std::string target = originals + "\\" + std::string(kScreenSlots[slot].fileName);
        if (source.empty() || !fs_.exists(source, fs::Filter::Hidden) || sameFile(fs_, source, target)) continue;
        if (const std::string link = linkOnTheWay(fs_, target); !link.empty()) {
            problems.push_back(linkLeftAlone(fs_, link));
            continue;
        }
        if (auto copied = fs_.copy(source, target); !copied) problems.push_back(copied.error().message());
    }
    reportProblems(dialogs_, QStringLiteral("Not every screen could be copied into your Originals set."), problems);
}

void frmVistrel::mnuLogoDefault_Click() {
    values_.TargetGroup = "Default";
    frmNewSet dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

}  // namespace vistrel
