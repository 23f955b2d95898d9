// Installing screens: the selected set with its fall-backs, or the Originals.

#include "dialogs/ShowFailure.h"
#include "library/commands/Install.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

void frmVistrel::cmdSetCur_Click() {
    if (SelectedKey.empty() || SelectedKey == "First") return;
    bool anyShown = false;
    for (ImageBox* preview : imgNewLogos) anyShown = anyShown || preview->showsPicture();
    if (!anyShown) return;

    for (ImageBox* preview : imgCurLogos) preview->setPicture({});
    const InstallReport report = installSet(fs_, values_, SelectedKey);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (report[slot].failure) showFailure(dialogs_, *report[slot].failure);
        const std::string& installed = values_.installPath(slot);
        if (fs_.exists(installed, fs::Filter::Hidden)) imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
    }
    showNotices(dialogs_, fs_);
}

void frmVistrel::cmdRestore_Click() {
    const InstallReport report = restoreOriginals(fs_, values_);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotInstall& done = report[slot];
        if (done.failure) showFailure(dialogs_, *done.failure);
        // The original is shown when it was installed; otherwise what is installed now.
        if (!done.source.empty() && !done.failure) {
            imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, done.source));
            continue;
        }
        const std::string& installed = values_.installPath(slot);
        imgCurLogos[slot]->setPicture(fs_.exists(installed, fs::Filter::Hidden) ? LoadPictureImage(fs_, installed) : QImage());
    }
    showNotices(dialogs_, fs_);
}

}  // namespace vistrel
