/*
 * Lays copies of a picture over a surface in a grid worked out in whole twips and turned into
 * fractional pixels only when drawn.
 */
#include "platform/toolkit/TileBackground.h"

#include <QPainter>

namespace vistrel {

namespace {
constexpr int kTwips = 15;
}

std::vector<QRect> tileRects(QSize form, QSize box) {
    std::vector<QRect> tiles;
    if (box.width() <= 0 || box.height() <= 0) return tiles;
    const int columns = form.width() / box.width() + 1;
    const int rows = form.height() / box.height() + 1;
    // A form 9600 wide with a box 4800 wide gives columns = 3, so i runs from 0 to 3 and the tiles
    // start at 0, 4800, 9600 and 14400.
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j)
            tiles.emplace_back(i * box.width(), j * box.height(), box.width(), box.height() + 8);
    return tiles;
}

void TileBackground(QWidget& form, QWidget& surface, const QPixmap& picture) {
    if (picture.isNull()) return;
    // All arithmetic in twips, as the window's outer size is measured.
    const QSize outer = form.frameGeometry().size() * kTwips;
    const std::vector<QRect> tiles = tileRects(outer, picture.size() * kTwips);

    QPainter painter(&surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect& tile : tiles) {
        // Divided as doubles, since 8 twips are about half a pixel and integer division would lose
        // them.
        const QRectF target(double(tile.x()) / kTwips, double(tile.y()) / kTwips, double(tile.width()) / kTwips,
                            double(tile.height()) / kTwips);
        painter.drawPixmap(target, picture, QRectF(picture.rect()));
    }
}

}  // namespace vistrel
