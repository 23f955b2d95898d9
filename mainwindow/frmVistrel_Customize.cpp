// The Customize menu: background colour or tiled picture, heading and caption
// colours, applied at once and kept in logo.ini.

#include "dialogs/DialogLook.h"
#include "library/Settings.h"
#include "mainwindow/frmVistrel.h"
#include "platform/fs/ShownFile.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

namespace {

// The colour dialog starts on this value; seeing it again means the user
// cancelled, so that colour itself cannot be chosen.
constexpr unsigned kCancelSentinel = 32755;

}  // namespace

std::optional<unsigned> frmVistrel::chooseCustomColour() {
    const unsigned chosen = dialogs_.chooseColour(kCancelSentinel).value_or(kCancelSentinel);
    if (chosen == kCancelSentinel || chosen == 0) return std::nullopt;
    return chosen;
}

void frmVistrel::saveSettings(const std::vector<IniChange>& changes) {
    if (auto written = WriteIniValues(fs_, "Colors", changes, values_.IniPath); !written)
        reportFailure(QStringLiteral("Your choice could not be kept for the next start; it lasts until Vistrel closes."),
                      written.error());
}

void frmVistrel::mnuCustomizeColorsBackground_Click() {
    auto colour = chooseCustomColour();
    if (!colour) return;
    setBackgroundColour(*surface, *colour);
    picBackground->setPixmap(QPixmap());
    surface->update();
    // One replacement of the file: both keys or neither, and one message at most.
    saveSettings({{"Image", std::nullopt}, {"Background", std::to_string(*colour)}});
}

void frmVistrel::mnuCustomizeColorsHeadings_Click() {
    auto colour = chooseCustomColour();
    if (!colour) return;
    setTextColour(*lblNewSet, *colour);
    setTextColour(*lblCurSet, *colour);
    saveSettings({{"Headings", std::to_string(*colour)}});
}

void frmVistrel::mnuCustomizeColorsImageLabels_Click() {
    auto colour = chooseCustomColour();
    if (!colour) return;
    for (int slot = 0; slot < 3; ++slot) {
        setTextColour(*lblCurLogos[slot], *colour);
        setTextColour(*lblNewLogos[slot], *colour);
    }
    saveSettings({{"Labels", std::to_string(*colour)}});
}

void frmVistrel::mnuCustomizeBackgroundImage_Click() {
    FileOpenRequest request;
    request.title = QStringLiteral("Select a Background Image");
    request.initDir = QString::fromStdString(values_.LibraryRoot);
    request.filter = QStringLiteral(
        "JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif|Windows (*.bmp)|*.bmp|All Selectable Images (*.jpg,*.gif,*.bmp)|"
        "*.jpg;*.gif;*.bmp");
    request.flags = FileMustExist | NoChangeDir | HideReadOnly;
    const std::optional<QString> chosen = dialogs_.openFile(request);
    if (!chosen || chosen->isEmpty()) return;

    const std::string path = chosen->toStdString();
    QPixmap picture = LoadPicture(fs_, path);
    if (picture.isNull()) {
        // Nothing is changed for a file that holds no picture we can show.
        dialogs_.message(failureMessage(QStringLiteral("The file %1 could not be read as a picture.")
                                            .arg(QString::fromStdString(fs::shownFile(fs_, path)))));
        return;
    }
    picBackground->setPixmap(picture);
    saveSettings({{"Background", std::nullopt}, {"Image", path}});
    surface->update();
}

}  // namespace vistrel
