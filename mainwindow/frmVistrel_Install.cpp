// Installing screens: the selected set with its fall-backs, or the Originals,
// and the undo and redo of the last change, each through the one install step.

#include "dialogs/ShowFailure.h"
#include "library/commands/Install.h"
#include "library/commands/UndoInstall.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

namespace {

// The buttons change no attributes themselves: the click on a set made the
// installed screens plain, and one that is not refuses its copy.
InstallAsk windowAsk(const char* by) {
    InstallAsk ask(by);
    ask.makePlain = false;
    return ask;
}

}  // namespace

void frmVistrel::cmdSetCur_Click() {
    if (SelectedKey.empty() || SelectedKey == "First") return;
    bool anyShown = false;
    for (ImageBox* preview : imgNewLogos) anyShown = anyShown || preview->showsPicture();
    if (!anyShown) return;
    showChange(installSet(fs_, values_, stateHome, windowAsk("Set as Current"), SelectedKey));
}

void frmVistrel::cmdRestore_Click() {
    showChange(restoreOriginals(fs_, values_, stateHome, windowAsk("Restore originals")), true);
}

void frmVistrel::mnuLogoUndo_Click() { showChange(undoInstall(fs_, values_, stateHome, InstallAsk("Undo Install"))); }

void frmVistrel::mnuLogoRedo_Click() { showChange(redoInstall(fs_, values_, stateHome, InstallAsk("Redo Install"))); }

void frmVistrel::showChange(const InstallDone& done, bool showOriginals) {
    // The previews show what the drive holds, whatever became of the change;
    // an Originals screen installed is shown from the Originals.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotDone& slotDone = done.screens[slot];
        const std::string& installed = values_.installPath(slot);
        if (showOriginals && slotDone.kind == SlotDone::Kind::Installed && !slotDone.failure) {
            imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, slotDone.source));
            continue;
        }
        imgCurLogos[slot]->setPicture(fs_.exists(installed, fs::Filter::Hidden) ? LoadPictureImage(fs_, installed)
                                                                                : QImage());
    }
    if (done.refused) {
        showFailure(dialogs_, *done.refused);
    } else {
        // Every slot that failed in one message, and the other file the change wrote.
        std::vector<const SlotDone*> written;
        for (const SlotDone& slotDone : done.screens) written.push_back(&slotDone);
        if (done.extra) written.push_back(&*done.extra);
        Failure failed{"", {}};
        int count = 0;
        for (const SlotDone* slotDone : written) {
            if (!slotDone->failure) continue;
            ++count;
            failed.heading = slotDone->failure->heading;
            failed.reasons.insert(failed.reasons.end(), slotDone->failure->reasons.begin(), slotDone->failure->reasons.end());
        }
        if (count > 1) {
            failed.reasons.clear();
            for (const SlotDone* slotDone : written)
                if (slotDone->failure) failed.reasons.push_back(slotDone->failure->text());
            failed.heading = "Not every screen could be changed.";
        }
        if (count > 0) showFailure(dialogs_, failed);
    }
    noteInstalledShown();
    showFailures(dialogs_, done.afterwards);
    for (const std::string& notice : done.notices)
        dialogs_.message({shownLines(notice), QStringLiteral("Vistrel"), MessageButtons::OK, MessageIcon::Information});
    refreshUndo();
}

void frmVistrel::noteInstalledShown() {
    for (int slot = 0; slot < kSlotCount; ++slot) installedShown_[slot] = fs_.stampOf(values_.installPath(slot));
}

void frmVistrel::followInstalledScreens() {
    if (!loaded_) return;
    std::array<std::optional<fs::FileStamp>, kSlotCount> now;
    for (int slot = 0; slot < kSlotCount; ++slot) now[slot] = fs_.stampOf(values_.installPath(slot));
    if (now == installedShown_) return;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values_.installPath(slot);
        // As at the start: a screen marked system is not shown.
        imgCurLogos[slot]->setPicture(fs_.exists(installed, fs::Filter::Hidden) ? LoadPictureImage(fs_, installed)
                                                                                : QImage());
    }
    installedShown_ = now;
    refreshUndo();
}

void frmVistrel::refreshUndo() {
    mnuLogoUndo->setEnabled(canUndo(fs_, values_, stateHome));
    mnuLogoRedo->setEnabled(canRedo(fs_, values_, stateHome));
}

}  // namespace vistrel
