// Installing screens: the selected set with its fall-backs, or the Originals.

#include "library/ScreenSlots.h"
#include "mainwindow/frmVistrel.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

void frmVistrel::cmdSetCur_Click() {
    if (SelectedKey.empty() || SelectedKey == "First") return;
    bool anyShown = false;
    for (ImageBox* preview : imgNewLogos) anyShown = anyShown || preview->showsPicture();
    if (!anyShown) return;

    for (ImageBox* preview : imgCurLogos) preview->setPicture({});
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string fileName(kScreenSlots[slot].fileName);
        const std::string& installed = values_.installPath(slot);
        const std::string own = values_.LibraryRoot + SelectedKey + fileName;
        const std::string fromDefault = values_.LibraryRoot + "Default\\" + fileName;
        const std::string fromOriginals = values_.LibraryRoot + "Originals\\" + fileName;

        std::string source;
        if (fs_.exists(own, fs::Filter::Normal))
            source = own;
        else if (SelectedKey != "Originals\\" && fs_.exists(fromDefault, fs::Filter::Normal))
            source = fromDefault;
        else if (fs_.exists(fromOriginals, fs::Filter::Normal))
            source = fromOriginals;
        installScreen(slot, source);
        if (fs_.exists(installed, fs::Filter::Hidden)) imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, installed));
    }
}

void frmVistrel::cmdRestore_Click() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string original = values_.LibraryRoot + "Originals\\" + std::string(kScreenSlots[slot].fileName);
        // The start-up screen's original must be a plain file; the other two may be hidden.
        const fs::Filter filter = slot == 0 ? fs::Filter::Normal : fs::Filter::Hidden;
        if (fs_.exists(original, filter)) {
            if (installScreen(slot, original)) {
                imgCurLogos[slot]->setPicture(LoadPictureImage(fs_, original));
                continue;
            }
        } else {
            installScreen(slot, "");
        }
        // What is installed now, whether or not the step succeeded.
        const std::string& installed = values_.installPath(slot);
        imgCurLogos[slot]->setPicture(fs_.exists(installed, fs::Filter::Hidden) ? LoadPictureImage(fs_, installed) : QImage());
    }
}

bool frmVistrel::installScreen(int slot, const std::string& source) {
    const std::string& installed = values_.installPath(slot);
    if (source.empty()) {
        if (!fs_.exists(installed, fs::Filter::Hidden)) return true;
        if (auto removed = fs_.remove(installed); !removed) {
            reportFailure(QStringLiteral("The installed screen could not be removed."), removed.error());
            return false;
        }
        return true;
    }
    if (auto copied = fs_.copy(source, installed); !copied) {
        reportFailure(QStringLiteral("The screen %1 could not be installed.").arg(QString::fromStdString(source)),
                      copied.error());
        return false;
    }
    return true;
}

}  // namespace vistrel
