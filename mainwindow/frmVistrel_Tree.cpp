// The library tree: thrown away and rebuilt from a fresh scan each time the
// main window becomes active.

#include <string_view>
#include <unordered_map>

#include "library/SetList.h"
#include "mainwindow/TreeNodes.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

bool isTopLevelEntry(const std::string& entry) { return !entry.empty() && entry.back() == '\\'; }

}  // namespace

void frmVistrel::Form_Activate() {
    SelectedKey = "";
    TreeView1->setUpdatesEnabled(false);
    // The nodes go before the texts they read.
    TreeView1->clear();

    const ScanResult scan = ScanSetList(fs_, values_, setListLimit);
    SortSetList(values_);
    const std::vector<std::string>& list = values_.SetList;

    // Every node's key, and its name where that is not part of the key, goes
    // into one text: the parts given are its key, then the rest of the name.
    NodeTable& table = *nodeTable_;
    table.keys.clear();
    std::size_t length = 64;
    for (const std::string& entry : list) length += entry.size() + 1;
    table.keys.reserve(length);
    auto node = [&table](std::initializer_list<std::string_view> key, std::size_t nameStart, std::size_t nameLength,
                         NodePicture picture, std::string_view extraName = {}) {
        const std::size_t offset = table.keys.size();
        for (std::string_view part : key) table.keys.append(part);
        const std::size_t keyLength = table.keys.size() - offset;
        table.keys.append(extraName);
        return new LibraryNode(table, offset, keyLength, nameStart, nameLength, picture);
    };

    QTreeWidgetItem* root = node({"First"}, 5, 12, NodePicture::Program, "Vistrel Sets");

    // Groups with their sets.
    std::unordered_map<std::string_view, QTreeWidgetItem*> groups;
    QList<QTreeWidgetItem*> rootChildren;
    for (const std::string& entry : list) {
        if (isTopLevelEntry(entry)) {
            // The scan saw the marker while it listed the folder: no lookup per entry.
            if (!values_.SetGroups.count(entry)) continue;
            QTreeWidgetItem* group = node({entry}, 0, entry.size() - 1, NodePicture::Group);
            groups.emplace(entry, group);
            rootChildren.append(group);
        } else {
            const std::size_t slash = entry.find('\\');
            auto parent = groups.find(std::string_view(entry).substr(0, slash + 1));
            if (parent == groups.end()) continue;  // a set folder holding folders: added with the top-level sets
            parent->second->addChild(node({entry, "\\"}, slash + 1, entry.size() - slash - 1, NodePicture::Set));
        }
    }

    // Top-level sets. A set folder that holds folders is shown as a set with
    // those folders as sets beneath it, so that no folder of the library
    // disappears from view.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        if (!isTopLevelEntry(entry) || groups.count(entry)) continue;
        QTreeWidgetItem* set = node({entry}, 0, entry.size() - 1, NodePicture::Set);
        for (std::size_t j = i + 1; j < list.size() && list[j].starts_with(entry); ++j)
            set->addChild(node({list[j], "\\"}, entry.size(), list[j].size() - entry.size(), NodePicture::Set));
        rootChildren.append(set);
    }
    root->addChildren(rootChildren);

    QList<QTreeWidgetItem*> topLevel{root, node({"Originals\\"}, 0, 9, NodePicture::Program)};
    if (fs_.exists(values_.LibraryRoot + "Default", fs::Filter::Folders))
        topLevel.append(node({"Default\\"}, 0, 7, NodePicture::Program));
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
    emit treeRebuilt();
}

}  // namespace vistrel
