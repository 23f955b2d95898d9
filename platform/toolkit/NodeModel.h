#pragma once
// The nodes of a tree control as one flat table, for trees of tens of
// thousands of nodes: each node is a few numbers, its key and its name are
// stretches of one shared text, and its picture is a position in a short list.
// A tree is built whole in a NodeTable and handed over at once.

#include <QAbstractItemModel>
#include <QIcon>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// A node's key as bytes (the folder name's bytes as stored, whether or not
// they are UTF-8), and the position of its picture.
inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kPictureRole = Qt::UserRole + 1;

class NodeTable {
public:
    static constexpr std::uint32_t kTop = UINT32_MAX;  // the parent of a top-level node

    // Adds a node below parent (kTop or what an earlier add gave), after its
    // siblings so far. The key is the parts one after the other; the name is
    // the stretch of the key from nameStart that is nameLength long, followed
    // by extraName. Keys and names up to 65,535 bytes.
    std::uint32_t add(std::uint32_t parent, std::initializer_list<std::string_view> key, std::size_t nameStart,
                      std::size_t nameLength, int picture, std::string_view extraName = {});
    void reserve(std::size_t nodes, std::size_t textBytes);

private:
    friend class NodeModel;
    struct Node {
        std::uint32_t parent;
        std::uint32_t row;          // among its parent's children
        std::uint32_t firstChild;   // in children
        std::uint32_t childCount;
        std::uint32_t keyOffset;    // in text
        std::uint16_t keyLength;
        std::uint16_t nameLength;   // the name starts at keyOffset + nameStart
        std::uint16_t nameStart;
        std::uint16_t picture;
    };
    // Lays each node's children out one after the other, in the order added.
    void linkChildren();

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> children_;  // top-level nodes first
    std::uint32_t topCount_ = 0;
    std::string text_;
};

class NodeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // pictures[n] is the picture of the nodes added with picture n.
    explicit NodeModel(std::vector<QIcon> pictures, QObject* parent = nullptr);

    // pictures[n] for the nodes with picture n from the next paint on.
    void setPictures(std::vector<QIcon> pictures) { pictures_ = std::move(pictures); }

    // Shows the table's nodes in place of the ones shown so far.
    void replace(NodeTable table);
    void clear() { replace({}); }

    // The node with key, or an invalid index; the first one found in tree order.
    QModelIndex find(std::string_view key) const;
    // The node's key, "" for an invalid index.
    std::string key(const QModelIndex& index) const;
    // Takes the node and every node below it out of the tree.
    void remove(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const NodeTable::Node& node(const QModelIndex& index) const { return table_.nodes_[index.internalId()]; }
    // Where the children of a parent (invalid: the top level) are listed.
    std::uint32_t firstChild(const QModelIndex& parent) const;
    std::uint32_t childCount(const QModelIndex& parent) const;

    NodeTable table_;
    std::vector<QIcon> pictures_;
};

}  // namespace vistrel
