// The Help menu: the About box.

#include "dialogs/frmQVAbout.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::mnuHelpAbout_Click() {
    frmQVAbout dialog(values_, fs_, dialogs_, this);
    showModal(dialog, *this);
}

}  // namespace vistrel
