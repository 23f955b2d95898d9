#include "imaging/PaletteAnimation.h"

#include <algorithm>

namespace vistrel::imaging {

QList<QRgb> cycledPalette(QList<QRgb> palette, int first, long long steps) {
    if (first < 1 || first > 255) return palette;
    if (palette.size() < 256) palette.resize(256, qRgb(0, 0, 0));
    const long long count = 256 - first;
    const auto shift = static_cast<qsizetype>(((steps % count) + count) % count);
    // Entry i takes the colour that entry i + steps had: a rotation to the left.
    std::rotate(palette.begin() + first, palette.begin() + first + shift, palette.begin() + 256);
    return palette;
}

}  // namespace vistrel::imaging
