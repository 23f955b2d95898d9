#include "platform/toolkit/NodeTree.h"

namespace vistrel {

NodeTree::NodeTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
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

}  // namespace vistrel
