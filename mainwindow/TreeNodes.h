#pragma once
// Nodes of the library tree: each carries its key (the folder path relative to
// the library root, ending in a backslash; "First" for the root) and the
// position of its picture (1 program, 2 group, 3 set).

#include <QPixmap>
#include <QTreeWidgetItem>
#include <string>

namespace vistrel {

enum class NodePicture { Program = 1, Group = 2, Set = 3 };

struct TreeIcons {
    QIcon program, group, set;
};

inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kPictureRole = Qt::UserRole + 1;

inline QTreeWidgetItem* makeNode(const TreeIcons& icons, const std::string& key, const std::string& text,
                                 NodePicture picture) {
    auto* node = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    // The key keeps the folder name's bytes as stored, whether or not they are UTF-8.
    node->setData(0, kKeyRole, QByteArray::fromStdString(key));
    node->setData(0, kPictureRole, int(picture));
    node->setIcon(0, picture == NodePicture::Program ? icons.program
                     : picture == NodePicture::Group ? icons.group
                                                     : icons.set);
    return node;
}

inline std::string nodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toByteArray().toStdString() : std::string();
}

}  // namespace vistrel
