#pragma once

#include <QDialog>

#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

// The "New Logo Group" window. Its controls arrive with the dialog's own commands.
class frmNewGroup : public QDialog {
    Q_OBJECT
public:
    frmNewGroup(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);

private:
    ProgramValues& values_;
    fs::FileSystem& fs_;
    DialogService& dialogs_;
};

}  // namespace vistrel
