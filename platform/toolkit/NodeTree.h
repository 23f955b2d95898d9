#pragma once
// A tree control as the library windows use it: dotted lines join every node,
// the top-level ones too, with a box to open and close each node that has
// children; names are never cut short (a horizontal scroll bar appears
// instead); and it tells when the user makes a node the current one, by a
// click or from the keyboard, apart from the program's own changes.

#include <QTreeView>

#include "platform/toolkit/NodeModel.h"

namespace vistrel {

class NodeTree : public QTreeView {
    Q_OBJECT
public:
    // pictures as NodeModel takes them.
    explicit NodeTree(std::vector<QIcon> pictures, QWidget* parent = nullptr);

    NodeModel& nodes() { return *model_; }
    const NodeModel& nodes() const { return *model_; }

    // The key of the current node, "" when there is none.
    std::string currentKey() const { return model_->key(currentIndex()); }
    // Makes the node with key the current one, highlighted, as the program
    // does (nodeChosen is not sent); false when there is no such node.
    bool setCurrentKey(std::string_view key);
    // No current node and no highlight, for when nothing is selected.
    void clearCurrent();

signals:
    // A click on a node, or a key that moved the highlight (arrows, Home,
    // End, Page Up and Down, a name's first letters) or put it on a node.
    void nodeChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    NodeModel* model_;
};

}  // namespace vistrel
