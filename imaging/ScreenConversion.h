#pragma once
// Any picture turned into a screen Windows 95 can show: 320 x 400 pixels with
// 256 colours. The screen fills a 4:3 display, so each of its pixels is shown
// 1.67 times as wide as it is tall; the picture is scaled so that it looks
// right there, either whole with borders or filling the screen and cropped.

#include <QColor>
#include <QImage>
#include <optional>
#include <string>

namespace vistrel::imaging {

enum class Framing {
    Fit,   // the whole picture, with borders of the border colour
    Fill,  // the whole screen, the picture cropped to it
};

// Palette entries of the animated band: 236 to 255, as in Windows' own start-up screen.
inline constexpr int kBandFirstEntry = 236;

struct ConversionOptions {
    Framing framing = Framing::Fit;
    QColor border = Qt::black;
    // Rows of the animated band at the bottom of the screen; 0 for none.
    int bandHeight = 0;
};

// The picture placed on the screen as true colour, 320 x 400, before its
// colours are reduced: in the rows above the animated band, if there is one.
// Transparent parts show the border colour.
QImage framedPicture(const QImage& picture, const ConversionOptions& options);

// The bytes of the screen file, or nullopt with the reason in `error`.
std::optional<std::string> screenFile(const QImage& picture, const ConversionOptions& options, std::string& error);

}  // namespace vistrel::imaging
