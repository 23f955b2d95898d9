// Double-clicking a preview shows its screen at full size.

#include "dialogs/ReportedPicture.h"
#include "dialogs/frmViewLogo.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

void frmVistrel::imgCurLogos_DblClick(int index) {
    if (!imgCurLogos[index]->showsPicture()) return;
    // Read again from disk: the preview shows the screen as it was loaded.
    QImage picture = loadPictureOrReport(fs_, dialogs_, values_.installPath(index));
    showFullSize(picture, *this, this);
}

void frmVistrel::imgNewLogos_DblClick(int index) {
    if (!imgNewLogos[index]->showsPicture()) return;
    QImage picture = loadPictureOrReport(fs_, dialogs_, values_.newPath(index));
    showFullSize(picture, *this, this);
}

}  // namespace vistrel
