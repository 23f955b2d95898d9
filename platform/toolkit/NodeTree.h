#pragma once
// A tree control as the library windows use it: tells when the user makes a
// node the current one, by a click or from the keyboard, apart from the
// program's own changes of the current node.

#include <QTreeWidget>

namespace vistrel {

class NodeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit NodeTree(QWidget* parent = nullptr);

    // No current node and no highlight, for when nothing is selected.
    void clearCurrent();

signals:
    // A click on a node, or a key that moved the current node (arrows, Home,
    // End, Page Up and Down, a name's first letters) or selected it.
    void nodeChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vistrel
