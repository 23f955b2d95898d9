// Start-up of the main window: program-wide values, saved appearance, the
// installed screens and the first-use capture of the Originals.

#include "dialogs/DialogLook.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/ShowFailure.h"
#include "library/ScreenSlots.h"
#include "library/Settings.h"
#include "library/commands/Originals.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {


void frmVistrel::Form_Load() {
    values_.BootRoot = "c:\\";
    values_.WinDir = GetWindowsDir(fs_);
    values_.LibraryRoot = fs_.currentDirectory() + "\\";
    values_.CurLogoPath = values_.BootRoot + "logo.sys";
    values_.CurLogowPath = values_.WinDir + "logow.sys";
    values_.CurLogosPath = values_.WinDir + "logos.sys";
    values_.IniPath = values_.LibraryRoot + "logo.ini";
    values_.TargetGroup = "";

    applySavedAppearance();
    showInstalledScreens();
    captureOriginals();

    for (ImageBox* preview : imgCurLogos) preview->setToolTip(QStringLiteral("Double-click to view full size"));
}

void frmVistrel::applySavedAppearance() {
    const SavedAppearance saved = readSavedAppearance(fs_, values_.IniPath);
    if (saved.background) setBackgroundColour(*surface, *saved.background);
    if (!saved.image.isNull()) picBackground->setPixmap(saved.image);
    if (saved.headings) {
        setTextColour(*lblCurSet, *saved.headings);
        setTextColour(*lblNewSet, *saved.headings);
    }
    if (saved.labels) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            setTextColour(*lblCurLogos[slot], *saved.labels);
            setTextColour(*lblNewLogos[slot], *saved.labels);
        }
    }
}

void frmVistrel::showInstalledScreens() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values_.installPath(slot);
        // A screen marked system is found by neither lookup and left alone.
        if (!fs_.exists(installed, fs::Filter::Normal) && !fs_.exists(installed, fs::Filter::Hidden)) continue;
        (void)fs_.setNormal(installed);  // a write-protected drive keeps its attributes; the screen still shows
        imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
    }
}

void frmVistrel::captureOriginals() {
    if (hasOriginals(fs_, values_)) return;
    dialogs_.message({QString::fromUtf8(kSaveOriginalsNotice), QStringLiteral("Original Screen Settings"),
                      MessageButtons::OK, MessageIcon::Information});
    showFailures(dialogs_, saveOriginals(fs_, values_));
}

}  // namespace vistrel
