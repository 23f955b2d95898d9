#pragma once
// Window layouts are given in twips; 15 twips make one device-independent pixel.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vistrel {

constexpr int twips(int t) { return (t + 7) / 15; }
inline QRect twipsRect(int left, int top, int width, int height) {
    return {twips(left), twips(top), twips(width), twips(height)};
}
inline QPoint twipsPoint(int left, int top) { return {twips(left), twips(top)}; }

// A colour number red + 256 * green + 65536 * blue (&H00BBGGRR).
inline QColor colourFromNumber(unsigned n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

}  // namespace vistrel
