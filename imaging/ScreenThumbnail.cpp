/*
 * Turns a screen's bytes into a small 4:3 picture, after the same check that decides whether
 * Windows can show them.
 */
#include "imaging/ScreenThumbnail.h"

#include "imaging/PictureFile.h"
#include "library/ScreenCheck.h"

namespace vistrel::imaging {

// Size 160 gives 160 x 120; at size 1 the height would round to 0, so it is held at 1.
QImage screenThumbnail(const std::string& bytes, int size, std::string& error) {
    const ScreenCheck check = checkScreen(bytes, bytes.size());
    if (!check.showable()) {
        error = "not a screen Windows can show: " + check.problems.front();
        return {};
    }
    QImage screen = readPicture(bytes, error);
    if (screen.isNull()) return {};
    // The start-up screen as it first shows, before its palette turns.
    return screen.convertToFormat(QImage::Format_RGB32)
        .scaled(size, std::max(1, size * 3 / 4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vistrel::imaging
