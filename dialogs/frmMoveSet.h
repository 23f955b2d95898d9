#pragma once
// The "Move sET" window: moves the set named by TargetGroup into a group
// chosen from the groups of the library list.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"
#include "platform/toolkit/NodeTree.h"

namespace vistrel {

class frmMoveSet : public QDialog {
    Q_OBJECT
public:
    frmMoveSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);

    // Tells why, instead of opening, when the selection is no set that can be moved.
    int exec() override;

    void Form_Load();
    void TreeView1_Click();
    void cmdSelect_Click();
    void cmdCancel_Click();

    QLabel* lblMoveSet = nullptr;
    NodeTree* TreeView1 = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The text of the node last clicked; "" until then.
    std::string ChosenGroup;

private:
    // Why the set named by TargetGroup cannot be moved, or "" when it can.
    QString refusal() const;

    ProgramValues& values_;
    fs::FileSystem& fs_;
    DialogService& dialogs_;
    std::string chosenKey_;  // key of the node last clicked
};

}  // namespace vistrel
