// The commands that open the library dialogs; the tree is rebuilt when each closes.

#include "dialogs/frmMoveSet.h"
#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::mnuLogoNewSet_Click() {
    frmNewSet dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

void frmVistrel::mnuLogoNewGroup_Click() {
    frmNewGroup dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

void frmVistrel::mnuLogoAddToGroup_Click() {
    frmMoveSet dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

}  // namespace vistrel
