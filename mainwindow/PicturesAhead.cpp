/*
 * One worker fills a Made with node pictures and screens; the first wait moves it into made_, from
 * which the take methods move the pictures out.
 */
#include "mainwindow/PicturesAhead.h"

#include "mainwindow/TreeNodes.h"
#include "platform/toolkit/Pictures.h"

namespace vistrel {

PicturesAhead::PicturesAhead(const fs::FileSystem& fs, Paths paths, QSize pixels) : paths_(std::move(paths)) {
    try {
        // The worker has its own copy of the paths and no pointer to this object, which may
        // therefore be moved while it runs.
        making_ = std::async(std::launch::async, [&fs, paths = paths_, pixels] {
            Made made;
            made.nodePictures = drawNodePictures();
            for (int slot = 0; slot < kSlotCount; ++slot)
                made.screens[slot] = preparePicture(LoadPictureImage(fs, paths[slot]), pixels);
            return made;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the window reads and draws them itself.
    }
}

void PicturesAhead::wait() {
    // get leaves the future invalid, so later calls return at once.
    if (making_.valid()) made_ = making_.get();
}

std::optional<PreparedPicture> PicturesAhead::take(int slot, const std::string& path) {
    wait();
    if (path.empty() || path != paths_[slot] || made_.screens[slot].picture.isNull()) return std::nullopt;
    paths_[slot].clear();
    return std::move(made_.screens[slot]);
}

std::vector<QImage> PicturesAhead::takeNodePictures() {
    wait();
    return std::move(made_.nodePictures);
}

}  // namespace vistrel
