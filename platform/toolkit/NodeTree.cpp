#include "platform/toolkit/NodeTree.h"

#include <QHeaderView>
#include <QPainter>

namespace vistrel {

namespace {

bool hasNextSibling(const QModelIndex& index) { return index.sibling(index.row() + 1, 0).isValid(); }

}  // namespace

NodeTree::NodeTree(std::vector<QIcon> pictures, QWidget* parent)
    : QTreeView(parent), model_(new NodeModel(std::move(pictures), this)) {
    setModel(model_);
    setHeaderHidden(true);
    // Every row shows one line beside a picture of the same size, so the
    // view need not ask each of thousands of rows for its height.
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    // The column is as wide as the longest name shown, and scrolls.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(this, &QTreeView::clicked, this, &NodeTree::nodeChosen);
}

bool NodeTree::setCurrentKey(std::string_view key) {
    const QModelIndex found = model_->find(key);
    if (!found.isValid()) return false;
    setCurrentIndex(found);
    return true;
}

void NodeTree::clearCurrent() {
    setCurrentIndex({});
    clearSelection();
}

void NodeTree::keyPressEvent(QKeyEvent* event) {
    const QModelIndexList before = selectedIndexes();
    QTreeView::keyPressEvent(event);
    // The commands act on the node the user sees highlighted, so a key that
    // moves the highlight chooses the node as a click would.
    const QModelIndexList after = selectedIndexes();
    if (!after.isEmpty() && after != before && after.front() == currentIndex()) emit nodeChosen();
}

void NodeTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    // The rightmost step of rect belongs to the node itself, each step to the
    // left of it to one of its ancestors, the nearest first.
    const int step = indentation();
    const int nodeLeft = rect.right() + 1 - step;
    const int midY = rect.center().y();
    QPen dots(palette().color(QPalette::Dark));
    dots.setStyle(Qt::DotLine);
    painter->save();
    painter->setPen(dots);

    const int midX = nodeLeft + step / 2;
    const bool above = index.row() > 0 || index.parent().isValid();
    painter->drawLine(midX, above ? rect.top() : midY, midX, hasNextSibling(index) ? rect.bottom() : midY);
    painter->drawLine(midX, midY, nodeLeft + step - 2, midY);
    // An ancestor with a sibling below it carries its line past this row.
    int left = nodeLeft - step;
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent(), left -= step)
        if (hasNextSibling(ancestor)) painter->drawLine(left + step / 2, rect.top(), left + step / 2, rect.bottom());

    if (model()->hasChildren(index)) {
        const QRect box(midX - 4, midY - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Dark));
        painter->fillRect(box, palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(midX - 2, midY, midX + 2, midY);
        if (!isExpanded(index)) painter->drawLine(midX, midY - 2, midX, midY + 2);
    }
    painter->restore();
}

}  // namespace vistrel
