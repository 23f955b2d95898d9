// Double-clicking a preview shows its screen at full size; the viewer can
// play the row's set as Windows shows it.

#include "dialogs/frmViewLogo.h"
#include "library/commands/ScreenSources.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

// The screens of a play, each read through the file system (from a disk
// image too) when the play begins; a slot with no file is left out.
std::vector<PlayedScreen> readPlay(const fs::FileSystem& fs, const std::array<std::string, kSlotCount>& paths) {
    std::vector<PlayedScreen> played;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (paths[std::size_t(slot)].empty()) continue;
        const auto bytes = fs.readFile(paths[std::size_t(slot)]);
        if (!bytes) continue;
        if (auto screen = playedScreen(slot, *bytes)) played.push_back(std::move(*screen));
    }
    return played;
}

}  // namespace

void frmVistrel::imgCurLogos_DblClick(int index) {
    if (!imgCurLogos[index]->showsPicture()) return;
    // The installed screens, as Windows shows them at its next start.
    const SetToPlay installed = [this] {
        return readPlay(fs_, {values_.CurLogoPath, values_.CurLogowPath, values_.CurLogosPath});
    };
    // Read again from disk: the preview shows the screen as it was loaded.
    showFullSize(loadScreenOrReport(fs_, dialogs_, values_.installPath(index)), dialogs_, *this, this, installed);
}

void frmVistrel::imgNewLogos_DblClick(int index) {
    if (!imgNewLogos[index]->showsPicture()) return;
    // The previewed set as Set as Current would install it: a screen it
    // lacks comes from the Default set or the Originals.
    SetToPlay previewed;
    if (!previewedKey_.empty())
        previewed = [this, key = previewedKey_] {
            std::array<std::string, kSlotCount> paths;
            for (int slot = 0; slot < kSlotCount; ++slot)
                paths[std::size_t(slot)] = installSource(fs_, values_, key, slot);
            return readPlay(fs_, paths);
        };
    showFullSize(loadScreenOrReport(fs_, dialogs_, values_.newPath(index)), dialogs_, *this, this, previewed);
}

}  // namespace vistrel
