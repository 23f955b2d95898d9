/*
 * Decodes one host file per slot and plays those that are pictures in a single viewer window. A
 * file that fails costs a line on err and the others still count; with none left the caller gets
 * nullptr. The viewer opens on the first good screen, and its finished signal quits the
 * application.
 */
#include "mainwindow/PlayScreens.h"

#include <QApplication>

#include "imaging/PictureFile.h"
#include "platform/toolkit/ProgramStyle.h"

namespace vistrel {

std::unique_ptr<ScreensPlay> playScreens(const std::array<std::string, kSlotCount>& files, std::ostream& err) {
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationVersion(QStringLiteral(VISTREL_VERSION));
    useProgramStyle();

    std::vector<PlayedScreen> played;
    ViewedScreen first;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& file = files[std::size_t(slot)];
        if (file.empty()) continue;
        std::string error;
        const auto bytes = imaging::readPictureBytes(file, error);
        auto screen = bytes ? playedScreen(slot, *bytes) : std::nullopt;
        if (!screen) {
            err << "logo: " << file << ": " << (bytes ? "not a picture logo can read" : error) << '\n';
            continue;
        }
        // Copied before the next line moves *screen away.
        if (played.empty()) first = {screen->picture, file, checkScreen(*bytes, bytes->size()), {}};
        played.push_back(std::move(*screen));
    }
    if (played.empty()) {
        err << "logo: there is no screen to play\n";
        return nullptr;
    }

    auto play = std::make_unique<ScreensPlay>();
    play->viewer = std::make_unique<frmViewLogo>(first, play->dialogs, frmViewLogo::OwnPicture{});
    frmViewLogo& viewer = *play->viewer;
    // The lambda holds its own copy of played, so the set outlives this function.
    viewer.offerSetToPlay([played] { return played; });
    viewer.closeWhenPlayStops();
    QObject::connect(&viewer, &QDialog::finished, qApp, &QCoreApplication::quit);
    viewer.show();
    viewer.mnuPlaySet_Click();
    return play;
}

}  // namespace vistrel
