/*
 * Keeps a tree in flat arrays and shows it to Qt as a model of one column. NodeTable::add collects
 * the nodes, with their text in one shared string; linkChildren then fills children_ so that the
 * children of one parent stand side by side. NodeModel takes a filled table through replace, which
 * does the linking; rows and counts mean nothing before that. A model index carries its node's
 * number as its internal id, which is how the parent and the data are found again.
 */
#include "platform/toolkit/NodeModel.h"

#include <utility>

namespace vistrel {

// The name is a stretch of the node's text counted from the start of its key, so it can lie in the
// key or in extraName behind it. With key parts "ab" and "c", start 2 and length 1 name "c"; with
// extraName "Xy", start 3 and length 2 name "Xy". Key length, name start, name length and picture
// must fit 16 bits. The number returned is what children pass as parent.
std::uint32_t NodeTable::add(std::uint32_t parent, std::initializer_list<std::string_view> key, std::size_t nameStart,
                             std::size_t nameLength, int picture, std::string_view extraName) {
    const std::size_t offset = text_.size();
    for (std::string_view part : key) text_.append(part);
    const std::size_t keyLength = text_.size() - offset;
    text_.append(extraName);
    nodes_.push_back({parent, 0, 0, 0, std::uint32_t(offset), std::uint16_t(keyLength), std::uint16_t(nameLength),
                      std::uint16_t(nameStart), std::uint16_t(picture)});
    return std::uint32_t(nodes_.size() - 1);
}

void NodeTable::reserve(std::size_t nodes, std::size_t textBytes) {
    nodes_.reserve(nodes);
    text_.reserve(textBytes);
}

void NodeTable::linkChildren() {
    // Count each parent's children, give each parent its stretch of children_
    // (the top level first), then place the nodes in the order they came.
    topCount_ = 0;
    // Cleared first, so that linking a table again does not add to the old counts.
    for (Node& node : nodes_) node.childCount = 0;
    for (const Node& node : nodes_) {
        if (node.parent == kTop) ++topCount_;
        else ++nodes_[node.parent].childCount;
    }
    // With nodes 0 and 2 at the top and 1 and 3 below 0, topCount_ is 2, node 0 gets firstChild 2,
    // and children_ becomes 0, 2, 1, 3.
    std::uint32_t next = topCount_;
    for (Node& node : nodes_) {
        node.firstChild = next;
        next += node.childCount;
    }
    children_.assign(nodes_.size(), 0);
    std::uint32_t placedTop = 0;
    std::vector<std::uint32_t> placed(nodes_.size(), 0);
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        Node& node = nodes_[i];
        if (node.parent == kTop) {
            node.row = placedTop++;
            children_[node.row] = i;
        } else {
            node.row = placed[node.parent]++;
            children_[nodes_[node.parent].firstChild + node.row] = i;
        }
    }
}

NodeModel::NodeModel(std::vector<QIcon> pictures, QObject* parent)
    : QAbstractItemModel(parent), pictures_(std::move(pictures)) {}

void NodeModel::replace(NodeTable table) {
    // Indexes made earlier hold numbers of the old table, so views must drop them; linking inside
    // the reset keeps them from seeing a table without its rows.
    beginResetModel();
    table_ = std::move(table);
    table_.linkChildren();
    endResetModel();
}

std::uint32_t NodeModel::firstChild(const QModelIndex& parent) const {
    // The top level starts at 0 because linkChildren places it first.
    return parent.isValid() ? node(parent).firstChild : 0;
}

std::uint32_t NodeModel::childCount(const QModelIndex& parent) const {
    return parent.isValid() ? node(parent).childCount : table_.topCount_;
}

QModelIndex NodeModel::find(std::string_view key) const {
    // Tree order: a node, then the nodes below it, then its next sibling.
    std::vector<QModelIndex> pending;
    // Pushed last row first, since the stack hands back the latest: row 0 is visited first. Of
    // several nodes with the same key, the first in tree order is found.
    for (int row = rowCount() - 1; row >= 0; --row) pending.push_back(index(row, 0));
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        const NodeTable::Node& n = node(at);
        if (std::string_view(table_.text_).substr(n.keyOffset, n.keyLength) == key) return at;
        for (int row = int(n.childCount) - 1; row >= 0; --row) pending.push_back(index(row, 0, at));
    }
    return {};
}

std::string NodeModel::key(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const NodeTable::Node& n = node(index);
    return table_.text_.substr(n.keyOffset, n.keyLength);
}

void NodeModel::remove(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QModelIndex parentIndex = parent(index);
    const std::uint32_t first = firstChild(parentIndex);
    const std::uint32_t count = childCount(parentIndex);
    const std::uint32_t row = node(index).row;
    beginRemoveRows(parentIndex, int(row), int(row));
    // The later siblings move up one; the node and those below it stay in the
    // table, unreachable, until the next replace.
    for (std::uint32_t r = row + 1; r < count; ++r) {
        // Removing row 0 of 5, 7, 9 leaves 7, 9, 9; the lowered count below puts the last slot out
        // of reach. The stored rows must follow, as parent() builds its indexes from them.
        const std::uint32_t sibling = table_.children_[first + r];
        table_.children_[first + r - 1] = sibling;
        table_.nodes_[sibling].row = r - 1;
    }
    if (parentIndex.isValid()) --table_.nodes_[parentIndex.internalId()].childCount;
    else --table_.topCount_;
    endRemoveRows();
}

QModelIndex NodeModel::index(int row, int column, const QModelIndex& parent) const {
    // The negative check comes first, since the cast would turn -1 into a huge number.
    if (row < 0 || column != 0 || std::uint32_t(row) >= childCount(parent)) return {};
    return createIndex(row, 0, quintptr(table_.children_[firstChild(parent) + std::uint32_t(row)]));
}

QModelIndex NodeModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const std::uint32_t up = node(index).parent;
    if (up == NodeTable::kTop) return {};
    return createIndex(int(table_.nodes_[up].row), 0, quintptr(up));
}

int NodeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children; the invalid index of the top level has column -1 and passes.
    if (parent.column() > 0) return 0;
    return int(childCount(parent));
}

int NodeModel::columnCount(const QModelIndex&) const { return 1; }

bool NodeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant NodeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const NodeTable::Node& n = node(index);
    const char* key = table_.text_.data() + n.keyOffset;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromUtf8(key + n.nameStart, n.nameLength);
    // A number past the end of pictures_ gives an empty icon.
    case Qt::DecorationRole: return n.picture < pictures_.size() ? pictures_[n.picture] : QIcon();
    // The bytes are copied, so the value outlives the table.
    case kKeyRole: return QByteArray(key, n.keyLength);
    case kPictureRole: return int(n.picture);
    default: return {};
    }
}

}  // namespace vistrel
