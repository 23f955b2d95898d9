#pragma once
// The "New Logo Group" window: makes an empty group, a folder directly in the
// library root holding an empty "group.txt".

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

class frmNewGroup : public QDialog {
    Q_OBJECT
public:
    // Builds and loads the window with the saved appearance.
    frmNewGroup(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);

    void Form_Load();
    void txtGroupName_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Controls, by the names the rest of the program knows them by.
    QLabel* lblLogoGroup = nullptr;
    QLineEdit* txtGroupName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* picBackground = nullptr;  // never shown: holds the background picture

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgramValues& values_;
    fs::FileSystem& fs_;
    DialogService& dialogs_;
};

}  // namespace vistrel
