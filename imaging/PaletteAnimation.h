#pragma once
// The start-up screen's moving bar: the palette entries from the first
// cycling one up to 255 rotate, each step moving every entry's colour to the
// next lower entry and the lowest one's colour to entry 255.

#include <QImage>
#include <QList>

namespace vistrel::imaging {

// The palette after `steps` steps of the animation that starts at entry
// `first` (1 to 255); the palette as given for any other first entry. A
// palette shorter than 256 entries is taken as padded with black.
QList<QRgb> cycledPalette(QList<QRgb> palette, int first, long long steps);

}  // namespace vistrel::imaging
