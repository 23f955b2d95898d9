#include "platform/toolkit/NodeTree.h"

#include <QHeaderView>
#include <QPainter>

namespace vistrel {

namespace {

bool hasNextSibling(const QModelIndex& index) { return index.sibling(index.row() + 1, 0).isValid(); }

}  // namespace

NodeTree::NodeTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // The column is as wide as the longest name shown, and scrolls.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemClicked, this, &NodeTree::nodeChosen);
}

void NodeTree::clearCurrent() {
    setCurrentItem(nullptr);
    clearSelection();
}

void NodeTree::keyPressEvent(QKeyEvent* event) {
    const QList<QTreeWidgetItem*> before = selectedItems();
    QTreeWidget::keyPressEvent(event);
    // The commands act on the node the user sees highlighted, so a key that
    // moves the highlight chooses the node as a click would.
    const QList<QTreeWidgetItem*> after = selectedItems();
    if (!after.isEmpty() && after != before && after.front() == currentItem()) emit nodeChosen();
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
