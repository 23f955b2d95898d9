#pragma once
// The installed screens read, decoded and scaled for their previews on a
// worker thread while the main window is being built, so that on a machine
// with two cores that work adds next to nothing to start-up. A drive on a
// disk image is not for two threads at once, so the window waits for the
// worker before it touches the file system itself.

#include <array>
#include <future>
#include <optional>
#include <string>

#include "library/ScreenSlots.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/ImageBox.h"

namespace vistrel {

class ScreensAhead {
public:
    using Paths = std::array<std::string, kSlotCount>;

    ScreensAhead() = default;  // nothing read ahead
    // Starts reading the screen at each of paths (an empty path is skipped),
    // each prepared for a preview of pixels. fs must outlive the reading.
    ScreensAhead(const fs::FileSystem& fs, Paths paths, QSize pixels);

    // Until the worker is done; at once when nothing was read ahead.
    void wait();
    // What was read ahead for slot if it was read from path and holds a
    // picture; nothing otherwise, and nothing a second time.
    std::optional<PreparedPicture> take(int slot, const std::string& path);

private:
    Paths paths_;
    std::future<std::array<PreparedPicture, kSlotCount>> reading_;
    std::array<PreparedPicture, kSlotCount> read_;
};

}  // namespace vistrel
