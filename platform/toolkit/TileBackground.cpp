#include "platform/toolkit/TileBackground.h"

#include <QPainter>

namespace vistrel {

void TileBackground(QWidget& form, QWidget& surface, const QPixmap& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
    // All arithmetic in twips, as the window's outer size is measured.
    constexpr int kTwips = 15;
    const QRect outer = form.frameGeometry();
    const int boxWidth = picture.width() * kTwips;
    const int boxHeight = picture.height() * kTwips;
    const int columns = outer.width() * kTwips / boxWidth + 1;
    const int rows = outer.height() * kTwips / boxHeight + 1;

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i <= columns; ++i) {
        for (int j = 0; j <= rows; ++j) {
            QRectF target(double(i) * boxWidth / kTwips, double(j) * boxHeight / kTwips,
                          double(boxWidth) / kTwips, double(boxHeight + 8) / kTwips);
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
        }
    }
}

}  // namespace vistrel
