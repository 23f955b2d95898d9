// The library tree: thrown away and rebuilt from a fresh scan each time the
// main window becomes active.

#include <unordered_map>

#include "assets/icons/IconArt.h"
#include "library/SetList.h"
#include "mainwindow/frmVistrel.h"
#include "mainwindow/TreeNodes.h"

namespace vistrel {

namespace {

bool isTopLevelEntry(const std::string& entry) { return !entry.empty() && entry.back() == '\\'; }

}  // namespace

void frmVistrel::Form_Activate() {
    SelectedKey = "";
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();

    const TreeIcons icons{programIcon(32), groupIcon(32), setIcon(32)};
    QTreeWidgetItem* root = makeNode(icons, "First", "Vistrel Sets", NodePicture::Program);

    const ScanResult scan = ScanSetList(fs_, values_, setListLimit);
    SortSetList(values_);
    const std::vector<std::string>& list = values_.SetList;

    // Groups with their sets.
    std::unordered_map<std::string, QTreeWidgetItem*> groups;
    QList<QTreeWidgetItem*> rootChildren;
    for (const std::string& entry : list) {
        if (isTopLevelEntry(entry)) {
            // The scan saw the marker while it listed the folder: no lookup per entry.
            if (!scan.groups.count(entry)) continue;
            QTreeWidgetItem* group = makeNode(icons, entry, entry.substr(0, entry.size() - 1), NodePicture::Group);
            groups.emplace(entry, group);
            rootChildren.append(group);
        } else {
            const std::size_t slash = entry.find('\\');
            auto parent = groups.find(entry.substr(0, slash + 1));
            if (parent == groups.end()) continue;  // a set folder holding folders: added with the top-level sets
            parent->second->addChild(makeNode(icons, entry + "\\", entry.substr(slash + 1), NodePicture::Set));
        }
    }

    // Top-level sets. A set folder that holds folders is shown as a set with
    // those folders as sets beneath it, so that no folder of the library
    // disappears from view.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        if (!isTopLevelEntry(entry) || groups.count(entry)) continue;
        QTreeWidgetItem* set = makeNode(icons, entry, entry.substr(0, entry.size() - 1), NodePicture::Set);
        for (std::size_t j = i + 1; j < list.size() && list[j].starts_with(entry); ++j)
            set->addChild(makeNode(icons, list[j] + "\\", list[j].substr(entry.size()), NodePicture::Set));
        rootChildren.append(set);
    }
    root->addChildren(rootChildren);

    QList<QTreeWidgetItem*> topLevel{root, makeNode(icons, "Originals\\", "Originals", NodePicture::Program)};
    if (fs_.exists(values_.LibraryRoot + "Default", fs::Filter::Folders))
        topLevel.append(makeNode(icons, "Default\\", "Default", NodePicture::Program));
    TreeView1->addTopLevelItems(topLevel);
    root->setExpanded(true);
    TreeView1->setUpdatesEnabled(true);

    mnuLogoRandomize->setChecked(
        fs_.exists(values_.WinDir + "start menu\\programs\\startup\\Shufflewick.lnk", fs::Filter::Normal));

    if (scan.leftOut > 0 && scan.leftOut != reportedLeftOut_) {
        dialogs_.message(failureMessage(
            QStringLiteral("The library holds more folders than Vistrel can list. Folders left out of the tree: %1.")
                .arg(scan.leftOut)));
    }
    reportedLeftOut_ = scan.leftOut;
}

}  // namespace vistrel
