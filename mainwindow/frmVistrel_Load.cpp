// Start-up of the main window: program-wide values, saved appearance, the
// installed screens and the first-use capture of the Originals.

#include <QApplication>

#include "dialogs/DialogLook.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/ShowFailure.h"
#include "library/ScreenSlots.h"
#include "library/Settings.h"
#include "library/commands/Originals.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {


void frmVistrel::fixProgramValues(ProgramValues& values, const fs::FileSystem& fs) {
    values.BootRoot = "c:\\";
    values.WinDir = GetWindowsDir(fs);
    values.LibraryRoot = fs.currentDirectory() + "\\";
    values.CurLogoPath = values.BootRoot + "logo.sys";
    values.CurLogowPath = values.WinDir + "logow.sys";
    values.CurLogosPath = values.WinDir + "logos.sys";
    values.IniPath = values.LibraryRoot + "logo.ini";
    values.TargetGroup = "";
}

PicturesAhead frmVistrel::makePicturesAhead(const ProgramValues& values, const fs::FileSystem& fs) {
    return {fs,
            {values.CurLogoPath, values.CurLogowPath, values.CurLogosPath},
            ImageBox::picturePixels(kPreviewSize, qApp->devicePixelRatio())};
}

void frmVistrel::Form_Load() {
    picturesAhead_.wait();  // the file system is the worker's until it is done
    fixProgramValues(values_, fs_);
    showNodePictures();
    applySavedAppearance();
    showInstalledScreens();
    captureOriginals();

    for (ImageBox* preview : imgCurLogos) preview->setToolTip(QStringLiteral("Double-click to view full size"));
    showNotices(dialogs_, fs_);
}

void frmVistrel::showNodePictures() {
    std::vector<QImage> drawn = picturesAhead_.takeNodePictures();
    if (drawn.empty()) drawn = drawNodePictures();
    std::vector<QIcon> pictures;
    for (const QImage& picture : drawn)
        pictures.push_back(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    TreeView1->nodes().setPictures(std::move(pictures));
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
        if (auto ahead = picturesAhead_.take(slot, installed)) {
            imgCurLogos[slot]->setPreparedPicture(std::move(*ahead));
        } else {
            imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
        }
    }
    picturesAhead_ = {};
}

void frmVistrel::captureOriginals() {
    if (hasOriginals(fs_, values_)) return;
    dialogs_.message({QString::fromUtf8(kSaveOriginalsNotice), QStringLiteral("Original Screen Settings"),
                      MessageButtons::OK, MessageIcon::Information});
    showFailures(dialogs_, saveOriginals(fs_, values_));
}

}  // namespace vistrel
