// Deleting sets and groups, dissolving a group, and the commands that look
// after the Originals and Default sets.


#include "dialogs/ShowFailure.h"
#include "dialogs/frmNewSet.h"
#include "library/commands/DeleteSet.h"
#include "library/commands/GroupCommands.h"
#include "library/commands/Keys.h"
#include "library/commands/Originals.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

// Asks the group commands' question; true when the answer is Yes and the
// selection really is a group: any other selection was not what the question meant.
bool confirmedGroup(const fs::FileSystem& fs, DialogService& dialogs, const std::string& libraryRoot,
                    const std::string& selectedKey, const char* question) {
    return dialogs.message({QString::fromUtf8(question), QStringLiteral("Delete Logo Group"), MessageButtons::YesNo,
                            MessageIcon::Question}) == MessageAnswer::Yes &&
           isGroupKey(fs, libraryRoot, selectedKey);
}

}  // namespace

void frmVistrel::mnuLogoDelSet_Click() {
    switch (deleteSetCase(fs_, values_.LibraryRoot, SelectedKey)) {
        case DeleteSetCase::Missing:
        case DeleteSetCase::Group:
            return;
        case DeleteSetCase::Default: {
            if (dialogs_.message({QString::fromUtf8(kDeleteDefaultQuestion), QStringLiteral("Delete a set"),
                                  MessageButtons::YesNo, MessageIcon::None}) != MessageAnswer::Yes)
                return;
            const auto failure = deleteSet(fs_, values_.LibraryRoot, SelectedKey, &trash);
            Form_Activate();
            if (failure) showFailure(dialogs_, *failure);
            return;
        }
        case DeleteSetCase::Originals:
            dialogs_.message({QString::fromUtf8(kKeepOriginals), QStringLiteral("Delete a Set"), MessageButtons::OK,
                              MessageIcon::None});
            return;
        case DeleteSetCase::Set: {
            const auto failure = deleteSet(fs_, values_.LibraryRoot, SelectedKey, &trash);
            Form_Activate();
            for (ImageBox* preview : imgNewLogos) preview->setPicture({});
            previewedKey_.clear();
            if (failure) showFailure(dialogs_, *failure);
            return;
        }
    }
}

void frmVistrel::mnuLogoDelGroup_Click() {
    if (!confirmedGroup(fs_, dialogs_, values_.LibraryRoot, SelectedKey, kDeleteGroupQuestion)) return;

    const auto failure = deleteGroup(fs_, values_.LibraryRoot, SelectedKey, &trash);
    if (!failure) {
        // The group's node goes with its sets; the rest of the tree keeps its state.
        TreeView1->nodes().remove(TreeView1->nodes().find(SelectedKey));
        SelectedKey = "";
        // Nothing is selected, so nothing is highlighted either.
        TreeView1->clearCurrent();
        return;
    }
    // Some of it stayed: the tree shows what is really there.
    Form_Activate();
    showFailure(dialogs_, *failure);
}

void frmVistrel::mnuLogoRemGroup_Click() {
    if (!confirmedGroup(fs_, dialogs_, values_.LibraryRoot, SelectedKey, kRemoveGroupQuestion)) return;

    const auto failure = removeGroup(fs_, values_.LibraryRoot, SelectedKey);
    Form_Activate();
    if (failure) showFailure(dialogs_, *failure);
}

void frmVistrel::mnuLogoOriginal_Click() {
    if (!hasOriginals(fs_, values_)) {
        if (const auto failure = makeOriginalsFolder(fs_, values_)) showFailure(dialogs_, *failure);
        return;
    }
    if (dialogs_.message({QString::fromUtf8(kRemakeOriginalsQuestion), QStringLiteral("Recreating Originals Set"),
                          MessageButtons::YesNo, MessageIcon::None}) != MessageAnswer::Yes)
        return;
    if (const auto failure = remakeOriginals(fs_, values_)) showFailure(dialogs_, *failure);
}

void frmVistrel::mnuLogoDefault_Click() {
    values_.TargetGroup = "Default";
    frmNewSet dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

}  // namespace vistrel
