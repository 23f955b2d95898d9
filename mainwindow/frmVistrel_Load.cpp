// Start-up of the main window: program-wide values, saved appearance, the
// installed screens and the first-use capture of the Originals.

#include <QApplication>

#include "dialogs/DialogLook.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/ShowFailure.h"
#include "library/ScreenSlots.h"
#include "library/commands/Originals.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

PicturesAhead frmVistrel::makePicturesAhead(const ProgramValues& values, const fs::FileSystem& fs) {
    return {fs,
            {values.CurLogoPath, values.CurLogowPath, values.CurLogosPath},
            ImageBox::picturePixels(kPreviewSize, qApp->devicePixelRatio())};
}

void frmVistrel::Form_Load() {
    picturesAhead_.wait();  // the file system is the worker's until it is done
    // The library was found reachable before the window was made.
    (void)fixProgramValues(values_, fs_, Program::Logo);
    showNodePictures();
    applySavedAppearance();
    // The Originals made C:'s (saved on first use), then the installed screens made plain.
    const InstalledScreens installed = prepareInstalled();
    showInstalledScreens(installed.found);
    noteInstalledShown();
    loaded_ = true;
    showFailures(dialogs_, installed.failures);

    for (ImageBox* preview : imgCurLogos) preview->setToolTip(QStringLiteral("Double-click to view full size"));
    showNotices(dialogs_, fs_);
    refreshUndo();
}

InstalledScreens frmVistrel::prepareInstalled() {
    const auto tell = [this](const std::string& text) {
        dialogs_.message({QString::fromStdString(text), QStringLiteral("Original Screen Settings"), MessageButtons::OK,
                          MessageIcon::Information});
    };
    InstalledScreens installed = prepareInstalledScreens(fs_, values_, stateHome, [&] { tell(kSaveOriginalsNotice); });
    for (const std::string& notice : installed.notices) tell(notice);
    return installed;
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

void frmVistrel::showInstalledScreens(const std::array<bool, kSlotCount>& found) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values_.installPath(slot);
        // A screen marked system is not found and not shown.
        if (!found[slot]) continue;
        if (auto ahead = picturesAhead_.take(slot, installed)) {
            imgCurLogos[slot]->setPreparedPicture(std::move(*ahead));
        } else {
            imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
        }
    }
    picturesAhead_ = {};
}

}  // namespace vistrel
