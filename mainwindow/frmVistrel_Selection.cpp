// Clicking the tree: the selection, the upper previews with their fall-back
// screens, the menu items that fit the node, the pop-up menu and tooltips.

#include <QCursor>

#include "library/ScreenSlots.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/Keys.h"
#include "library/commands/ScreenSources.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

namespace {

// Items of the first menu or the pop-up, in table order.
struct NodeMenu {
    QAction* newSet;
    QAction* newGroup;
    QAction* addToGroup;
    QAction* separate;
    QAction* delSet;
    QAction* leaveOut;
    QAction* delGroup;
    QAction* remGroup;
};

bool neverDrawn(const std::string& key) { return key == "Originals\\" || key == "Default\\"; }

// Checked when the node's entry is left out of the draw; the Originals and
// Default, never drawn, show it checked and cannot change it.
void showLeaveOut(QAction& item, const fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    item.setEnabled(!neverDrawn(key));
    item.setChecked(neverDrawn(key) || readDrawSettings(fs, values.IniPath).isLeftOut(key));
}

void showItemsFor(const NodeMenu& menu, NodeKind kind, const std::string& key, const fs::FileSystem& fs,
                  const ProgramValues& values) {
    menu.newSet->setText(kind == NodeKind::Group
                             ? QStringLiteral("&New Set in ") + QString::fromStdString(key.substr(0, key.size() - 1))
                             : QStringLiteral("&New Set"));
    menu.newSet->setVisible(true);
    menu.newGroup->setVisible(true);
    menu.addToGroup->setVisible(kind == NodeKind::Set);
    menu.separate->setVisible(kind != NodeKind::Root);
    menu.delSet->setVisible(kind == NodeKind::Set);
    menu.leaveOut->setVisible(kind != NodeKind::Root);
    if (kind != NodeKind::Root) showLeaveOut(*menu.leaveOut, fs, values, key);
    menu.delGroup->setVisible(kind == NodeKind::Group);
    menu.remGroup->setVisible(kind == NodeKind::Group);
}

}  // namespace

void frmVistrel::TreeView1_NodeClick() {
    values_.TargetGroup = "";
    for (ImageBox* preview : imgNewLogos) preview->setPicture({});
    previewedKey_.clear();
    const QModelIndex node = TreeView1->currentIndex();
    SelectedKey = TreeView1->currentKey();
    const NodeMenu mainMenu{mnuLogoNewSet, mnuLogoNewGroup, mnuLogoAddToGroup, mnuLogoSeparate,
                            mnuLogoDelSet, mnuLogoLeaveOut, mnuLogoDelGroup, mnuLogoRemGroup};

    if (node.data().toString() == QLatin1String("Vistrel Sets")) {
        showItemsFor(mainMenu, NodeKind::Root, SelectedKey, fs_, values_);
        return;
    }
    // Taken relative to the working directory, which is the library root; the
    // ".\" keeps a folder named like a drive ("C:") from naming that drive.
    if (fs_.exists(".\\" + SelectedKey + "group.txt", fs::Filter::Normal)) {
        values_.TargetGroup = SelectedKey;
        showItemsFor(mainMenu, NodeKind::Group, SelectedKey, fs_, values_);
        return;
    }
    values_.TargetGroup = SelectedKey;
    showItemsFor(mainMenu, NodeKind::Set, SelectedKey, fs_, values_);

    // Each path names the set's own file, or the screen its preview shows in
    // its place.
    const SetPreview preview = previewSet(fs_, values_, SelectedKey);
    if (preview.shown) previewedKey_ = SelectedKey;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        std::string& path = values_.newPath(slot);
        path = values_.LibraryRoot + SelectedKey + slotFile(slot);
        if (preview.screens[slot].empty()) continue;
        path = preview.screens[slot];
        imgNewLogos[slot]->setPicture(LoadPictureImage(fs_, path));
    }
}

void frmVistrel::TreeView1_MouseUp(int button) {
    if (button != 2) return;
    SelectedKey = TreeView1->currentKey();
    NodeKind kind = NodeKind::Set;
    if (SelectedKey == "First")
        kind = NodeKind::Root;
    else if (fs_.exists(values_.LibraryRoot + SelectedKey + "group.txt", fs::Filter::Normal))
        kind = NodeKind::Group;
    showItemsFor({mnuTreeNewSet, mnuTreeNewGroup, mnuTreeAddToGroup, mnuTreeSeparate, mnuTreeDelSet,
                  mnuTreeLeaveOut, mnuTreeDelGroup, mnuTreeRemGroup},
                 kind, SelectedKey, fs_, values_);
    values_.TargetGroup = SelectedKey;
    mnuTree->popup(QCursor::pos());
}

void frmVistrel::mnuLogoLeaveOut_Click() {
    const std::string key = SelectedKey;
    if (!isFolderKey(key) || neverDrawn(key) || !isFolderAt(fs_, values_.LibraryRoot + key)) return;
    const bool out = !readDrawSettings(fs_, values_.IniPath).isLeftOut(key);
    if (fs::Status set = setLeftOut(fs_, values_.IniPath, key, out); !set)
        reportFailure(QStringLiteral("The mark \"Leave Out of Random\" could not be saved."), set.error());
    for (QAction* item : {mnuLogoLeaveOut, mnuTreeLeaveOut}) showLeaveOut(*item, fs_, values_, key);
}

void frmVistrel::imgNewLogos_MouseMove(int index) {
    if (SelectedKey.empty()) return;
    ImageBox* preview = imgNewLogos[index];
    if (!preview->showsPicture()) {
        preview->setToolTip(QString());
        return;
    }
    preview->setToolTip(QString::fromStdString(SelectedKey.substr(0, SelectedKey.size() - 1) +
                                               std::string(kScreenSlots[index].tooltipEnding)));
}

void frmVistrel::imgCurLogos_MouseMove(int index) {
    ImageBox* preview = imgCurLogos[index];
    preview->setToolTip(preview->showsPicture() ? QStringLiteral("Double-click to view full size") : QString());
}

}  // namespace vistrel
