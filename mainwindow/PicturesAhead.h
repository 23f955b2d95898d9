#pragma once
// The pictures the main window shows first, made on a worker thread while the
// window is being built, so that on a machine with two cores they add next to
// nothing to start-up: the installed screens, read, decoded and scaled for
// their previews, and the tree's node pictures. A drive on a disk image is
// not for two threads at once, so the window waits for the worker before it
// touches the file system itself.

#include <array>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "library/ScreenSlots.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/ImageBox.h"

namespace vistrel {

class PicturesAhead {
public:
    using Paths = std::array<std::string, kSlotCount>;

    PicturesAhead() = default;  // nothing made ahead
    // Starts drawing the tree's node pictures and reading the screen at each
    // of paths (an empty path is skipped), each prepared for a preview of
    // pixels. fs must outlive the reading.
    PicturesAhead(const fs::FileSystem& fs, Paths paths, QSize pixels);

    // Until the worker is done; at once when nothing was made ahead.
    void wait();
    // What was read ahead for slot if it was read from path and holds a
    // picture; nothing otherwise, and nothing a second time.
    std::optional<PreparedPicture> take(int slot, const std::string& path);
    // The node pictures drawNodePictures drew; none when nothing was made ahead.
    std::vector<QImage> takeNodePictures();

private:
    struct Made {
        std::array<PreparedPicture, kSlotCount> screens;
        std::vector<QImage> nodePictures;
    };
    Paths paths_;
    std::future<Made> making_;
    Made made_;
};

}  // namespace vistrel
