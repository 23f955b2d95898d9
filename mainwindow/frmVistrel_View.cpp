// Double-clicking a preview shows its screen at full size.

#include "dialogs/frmViewLogo.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::imgCurLogos_DblClick(int index) {
    if (!imgCurLogos[index]->showsPicture()) return;
    // Read again from disk: the preview shows the screen as it was loaded.
    showFullSize(loadScreenOrReport(fs_, dialogs_, values_.installPath(index)), dialogs_, *this, this);
}

void frmVistrel::imgNewLogos_DblClick(int index) {
    if (!imgNewLogos[index]->showsPicture()) return;
    showFullSize(loadScreenOrReport(fs_, dialogs_, values_.newPath(index)), dialogs_, *this, this);
}

}  // namespace vistrel
