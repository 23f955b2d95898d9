// The library tree: thrown away and rebuilt from a fresh scan each time the
// main window becomes active.

#include <string_view>
#include <unordered_map>

#include "dialogs/ShowFailure.h"
#include "library/SetList.h"
#include "library/Settings.h"
#include "mainwindow/TreeNodes.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

bool isTopLevelEntry(const std::string& entry) { return !entry.empty() && entry.back() == '\\'; }

}  // namespace

void frmVistrel::Form_Activate() {
    SelectedKey = "";
    const std::optional<ScanResult> ahead = scanAhead_.take(values_, setListLimit, scanMemory);
    const ScanResult scan = ahead ? *ahead : ScanSetList(fs_, values_, setListLimit, &scanMemory);
    SortSetList(values_);
    const std::vector<std::string>& list = values_.SetList;

    // Every node's key, and its name where that is not part of the key, goes
    // into the table's one text.
    NodeTable table;
    std::size_t length = 64;
    for (const std::string& entry : list) length += entry.size() + 1;
    table.reserve(list.size() + 3, length);
    auto node = [&table](std::uint32_t parent, std::initializer_list<std::string_view> key, std::size_t nameStart,
                         std::size_t nameLength, NodePicture picture, std::string_view extraName = {}) {
        return table.add(parent, key, nameStart, nameLength, int(picture), extraName);
    };

    const std::uint32_t root = node(NodeTable::kTop, {"First"}, 5, 12, NodePicture::Program, "Vistrel Sets");
    node(NodeTable::kTop, {"Originals\\"}, 0, 9, NodePicture::Program);
    if (fs_.exists(values_.LibraryRoot + "Default", fs::Filter::Folders))
        node(NodeTable::kTop, {"Default\\"}, 0, 7, NodePicture::Program);

    // Groups with their sets.
    std::unordered_map<std::string_view, std::uint32_t> groups;
    for (const std::string& entry : list) {
        if (isTopLevelEntry(entry)) {
            // The scan saw the marker while it listed the folder: no lookup per entry.
            if (!values_.SetGroups.count(entry)) continue;
            groups.emplace(entry, node(root, {entry}, 0, entry.size() - 1, NodePicture::Group));
        } else {
            const std::size_t slash = entry.find('\\');
            auto parent = groups.find(std::string_view(entry).substr(0, slash + 1));
            if (parent == groups.end()) continue;  // a set folder holding folders: added with the top-level sets
            node(parent->second, {entry, "\\"}, slash + 1, entry.size() - slash - 1, NodePicture::Set);
        }
    }

    // Top-level sets. A set folder that holds folders is shown as a set with
    // those folders as sets beneath it, so that no folder of the library
    // disappears from view.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& entry = list[i];
        if (!isTopLevelEntry(entry) || groups.count(entry)) continue;
        const std::uint32_t set = node(root, {entry}, 0, entry.size() - 1, NodePicture::Set);
        for (std::size_t j = i + 1; j < list.size() && list[j].starts_with(entry); ++j)
            node(set, {list[j], "\\"}, entry.size(), list[j].size() - entry.size(), NodePicture::Set);
    }
    TreeView1->nodes().replace(std::move(table));
    TreeView1->expand(TreeView1->nodes().index(0, 0));

    mnuLogoRandomize->setChecked(
        fs_.exists(values_.WinDir + "start menu\\programs\\startup\\Shufflewick.lnk", fs::Filter::Normal));

    if (scan.leftOut > 0 && scan.leftOut != reportedLeftOut_) {
        dialogs_.message(failureMessage(
            QStringLiteral("The library holds more folders than Vistrel can list. Folders left out of the tree: %1.")
                .arg(scan.leftOut)));
    }
    reportedLeftOut_ = scan.leftOut;

    // A logo.ini that cannot be read is told once, and again only when its reason changes.
    const std::string settings = unreadableSettings(fs_, values_.IniPath);
    if (!settings.empty() && settings != reportedSettings_) dialogs_.message(failureMessage(shownText(settings)));
    reportedSettings_ = settings;
    emit treeRebuilt();
}

}  // namespace vistrel
