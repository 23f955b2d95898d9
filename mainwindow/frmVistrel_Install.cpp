// Installing screens: the selected set with its fall-backs, or the Originals,
// each install recorded; and the undo of the last one.

#include "dialogs/ShowFailure.h"
#include "library/commands/Install.h"
#include "library/commands/InstallRecord.h"
#include "library/commands/UndoInstall.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

void frmVistrel::cmdSetCur_Click() {
    if (SelectedKey.empty() || SelectedKey == "First") return;
    bool anyShown = false;
    // One picture among the upper previews is enough to go on; with none shown the command ends
    // without a message.
    for (ImageBox* preview : imgNewLogos) anyShown = anyShown || preview->showsPicture();
    if (!anyShown) return;

    // Cleared first because the loop below sets a preview only where an installed file exists; a
    // slot without one stays blank instead of showing the old screen.
    for (ImageBox* preview : imgCurLogos) preview->setPicture({});
    InstallReport report;
    // Both results outlive the block, so that the messages below open after the recorder is gone.
    Failures unrecorded;
    {
        // Held against the other programs until recorded, and no longer: not while a message is up.
        InstallRecorder recorder(fs_, values_, stateHome);
        report = installSet(fs_, values_, SelectedKey);
        unrecorded = recorder.record("Set as Current", recordedName(SelectedKey), report);
    }
    // A failure in one slot does not end the loop: it is told, and the preview still shows
    // whatever file is now in place.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (report[slot].failure) showFailure(dialogs_, *report[slot].failure);
        const std::string& installed = values_.installPath(slot);
        if (fs_.exists(installed, fs::Filter::Hidden)) imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
    }
    showFailures(dialogs_, unrecorded);
    showNotices(dialogs_, fs_);
    refreshUndo();
}

// Works without a selection. The previews are not cleared beforehand, because each slot below is
// given either a picture or an empty image.
void frmVistrel::cmdRestore_Click() {
    InstallReport report;
    Failures unrecorded;
    {
        InstallRecorder recorder(fs_, values_, stateHome);
        report = restoreOriginals(fs_, values_);
        unrecorded = recorder.record("Restore originals", "Originals", report);
    }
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
    showFailures(dialogs_, unrecorded);
    showNotices(dialogs_, fs_);
    refreshUndo();
}

// A refusal leaves the previews as they were; otherwise every slot is read again from disk, those
// that failed included. Trouble with the record is told in both cases.
void frmVistrel::mnuLogoUndo_Click() {
    const UndoReport report = undoInstall(fs_, values_, stateHome, "Undo Install");
    if (report.refused) {
        showFailure(dialogs_, *report.refused);
    } else {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (report.failures[slot]) showFailure(dialogs_, *report.failures[slot]);
            const std::string& installed = values_.installPath(slot);
            imgCurLogos[slot]->setPicture(fs_.exists(installed, fs::Filter::Hidden) ? LoadPictureImage(fs_, installed)
                                                                                    : QImage());
        }
    }
    showFailures(dialogs_, report.unrecorded);
    showNotices(dialogs_, fs_);
    refreshUndo();
}

// Asked afresh after each install, restore and undo above, so the menu item follows the history
// itself and no flag has to be kept in step.
void frmVistrel::refreshUndo() { mnuLogoUndo->setEnabled(canUndo(fs_, values_, stateHome)); }

}  // namespace vistrel
