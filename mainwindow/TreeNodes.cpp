#include "mainwindow/TreeNodes.h"

namespace vistrel {

LibraryNode::LibraryNode(const NodeTable& table, std::size_t offset, std::size_t keyLength, std::size_t nameStart,
                         std::size_t nameLength, NodePicture picture)
    : table_(table), offset_(std::uint32_t(offset)), keyLength_(std::uint16_t(keyLength)),
      nameStart_(std::uint16_t(nameStart)), nameLength_(std::uint16_t(nameLength)), picture_(picture) {}

QVariant LibraryNode::data(int column, int role) const {
    if (column != 0) return QTreeWidgetItem::data(column, role);
    const char* key = table_.keys.data() + offset_;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromUtf8(key + nameStart_, nameLength_);
    case Qt::DecorationRole:
        return picture_ == NodePicture::Program ? table_.program
               : picture_ == NodePicture::Group ? table_.group
                                                : table_.set;
    // The key keeps the folder name's bytes as stored, whether or not they are UTF-8.
    case kKeyRole: return QByteArray(key, keyLength_);
    case kPictureRole: return int(picture_);
    default: return QTreeWidgetItem::data(column, role);
    }
}

}  // namespace vistrel
