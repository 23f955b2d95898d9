#pragma once
// Nodes of the library tree: each carries its key (the folder path relative to
// the library root, ending in a backslash; "First" for the root) and the
// position of its picture (1 program, 2 group, 3 set). A library may hold
// tens of thousands of folders, so a node keeps no texts of its own: its key
// and name are a stretch of the rebuild's one text of keys.

#include <QIcon>
#include <QTreeWidgetItem>
#include <cstdint>
#include <string>

namespace vistrel {

enum class NodePicture { Program = 1, Group = 2, Set = 3 };

inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kPictureRole = Qt::UserRole + 1;

// What the nodes of one rebuild share: their keys one after the other, and
// the pictures.
struct NodeTable {
    std::string keys;
    QIcon program, group, set;
};

class LibraryNode : public QTreeWidgetItem {
public:
    // The key is table.keys[offset, offset + keyLength); the name shown is the
    // part of it that starts at nameStart and is nameLength long.
    LibraryNode(const NodeTable& table, std::size_t offset, std::size_t keyLength, std::size_t nameStart,
                std::size_t nameLength, NodePicture picture);

    QVariant data(int column, int role) const override;

private:
    const NodeTable& table_;
    std::uint32_t offset_;
    std::uint16_t keyLength_, nameStart_, nameLength_;
    NodePicture picture_;
};

inline std::string nodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKeyRole).toByteArray().toStdString() : std::string();
}

}  // namespace vistrel
