#pragma once
// A tree control as the library windows use it: dotted lines join every node,
// the top-level ones too, with a box to open and close each node that has
// children; names are never cut short (a horizontal scroll bar appears
// instead); and it tells when the user makes a node the current one, by a
// click or from the keyboard, apart from the program's own changes.

#include <QTreeWidget>

namespace vistrel {

class NodeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NodeTree(QWidget* parent = nullptr);

    // No current node and no highlight, for when nothing is selected.
    void clearCurrent();

signals:
    // A click on a node, or a key that moved the highlight (arrows, Home,
    // End, Page Up and Down, a name's first letters) or put it on a node.
    void nodeChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};

}  // namespace vistrel
