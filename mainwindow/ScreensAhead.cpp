/*
 * A worker prepares one picture for each slot; wait collects them into read_ once, and take hands
 * each out by moving it.
 */
#include "mainwindow/ScreensAhead.h"

#include "platform/toolkit/Pictures.h"

namespace vistrel {

ScreensAhead::ScreensAhead(const fs::FileSystem& fs, Paths paths, QSize pixels) : paths_(std::move(paths)) {
    try {
        // paths is copied because take clears entries of paths_, and fs is only referred to.
        reading_ = std::async(std::launch::async, [&fs, paths = paths_, pixels] {
            std::array<PreparedPicture, kSlotCount> pictures;
            for (int slot = 0; slot < kSlotCount; ++slot)
                pictures[slot] = preparePicture(LoadPictureImage(fs, paths[slot]), pixels);
            return pictures;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the window reads the screens itself.
    }
}

void ScreensAhead::wait() {
    if (reading_.valid()) read_ = reading_.get();
}

std::optional<PreparedPicture> ScreensAhead::take(int slot, const std::string& path) {
    wait();
    if (path.empty() || path != paths_[slot] || read_[slot].picture.isNull()) return std::nullopt;
    // The emptied path can match no later request, so a moved-from picture is not given out again.
    paths_[slot].clear();
    return std::move(read_[slot]);
}

}  // namespace vistrel
