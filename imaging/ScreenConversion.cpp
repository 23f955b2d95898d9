#include "imaging/ScreenConversion.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "assets/art/Bmp.h"
#include "imaging/Quantise.h"
#include "imaging/Resample.h"
#include "library/ScreenCheck.h"

namespace vistrel::imaging {

namespace {

// The screen is shown on a 4:3 display, here 640 x 480 square units: each
// screen pixel is 2 units wide and 1.2 units tall.
constexpr double kDisplayWidth = 640, kDisplayHeight = 480;
constexpr double kUnitsPerColumn = kDisplayWidth / kScreenWidth, kUnitsPerRow = kDisplayHeight / kScreenHeight;
// Band pixels per palette entry: the colours repeat every 80 pixels.
constexpr int kBandStripeWidth = 4;

// The colours of the band's entries: a loop through the hues, so that the
// band flows on without a seam as the palette turns.
QRgb bandColour(int entry) {
    const int count = 256 - kBandFirstEntry;
    return QColor::fromHsv((entry - kBandFirstEntry) * 360 / count, 190, 240).rgb();
}

}  // namespace

QImage framedPicture(const QImage& picture, const ConversionOptions& options) {
    QImage screen(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    screen.fill(options.border);
    if (picture.isNull()) return screen;
    // The picture has the rows above the animated band, all of them shown.
    const int areaRows = std::max(kScreenHeight - std::clamp(options.bandHeight, 0, kScreenHeight), 1);
    const double areaHeight = areaRows * kUnitsPerRow;
    const double width = picture.width(), height = picture.height();
    QRect source = picture.rect();
    QRect target(0, 0, kScreenWidth, areaRows);
    if (options.framing == Framing::Fit) {
        const double scale = std::min(kDisplayWidth / width, areaHeight / height);
        const int columns = std::clamp(int(std::lround(width * scale / kUnitsPerColumn)), 1, kScreenWidth);
        const int rows = std::clamp(int(std::lround(height * scale / kUnitsPerRow)), 1, areaRows);
        target = QRect((kScreenWidth - columns) / 2, (areaRows - rows) / 2, columns, rows);
    } else {
        // The part of the picture that the area shows when the picture covers it.
        const double scale = std::max(kDisplayWidth / width, areaHeight / height);
        const int columns = std::clamp(int(std::lround(kDisplayWidth / scale)), 1, picture.width());
        const int rows = std::clamp(int(std::lround(areaHeight / scale)), 1, picture.height());
        source = QRect((picture.width() - columns) / 2, (picture.height() - rows) / 2, columns, rows);
    }
    // Scaled in full colour; the screen's palette is chosen afterwards.
    const QImage scaled = resampled(source == picture.rect() ? picture : picture.copy(source), target.size());
    QPainter painter(&screen);
    painter.drawImage(target.topLeft(), scaled);
    return screen;
}

std::optional<std::string> screenFile(const QImage& picture, const ConversionOptions& options, std::string& error) {
    const int band = std::clamp(options.bandHeight, 0, kScreenHeight);
    const QImage framed = framedPicture(picture, options);
    const int pictureRows = kScreenHeight - band;

    art::Palette palette{};
    std::vector<std::uint8_t> pixels(std::size_t(kScreenWidth) * kScreenHeight);
    if (pictureRows > 0) {
        const auto indexed = quantise(framed.copy(0, 0, kScreenWidth, pictureRows), band > 0 ? kBandFirstEntry : 256,
                                      error);
        if (!indexed) return std::nullopt;
        std::copy(indexed->pixels.begin(), indexed->pixels.end(), pixels.begin());
        for (qsizetype i = 0; i < indexed->palette.size(); ++i) {
            const QRgb c = indexed->palette[i];
            palette[std::size_t(i)] = {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
        }
    }
    if (band > 0) {
        for (int entry = kBandFirstEntry; entry < 256; ++entry) {
            const QRgb c = bandColour(entry);
            palette[std::size_t(entry)] = {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
        }
        // The entries fall from left to right, so that the colours travel rightwards as the palette turns.
        const int count = 256 - kBandFirstEntry;
        for (int y = pictureRows; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                pixels[std::size_t(y) * kScreenWidth + std::size_t(x)] =
                    std::uint8_t(255 - (x / kBandStripeWidth) % count);
    }
    return art::writeBmp8(kScreenWidth, kScreenHeight, palette, pixels, band > 0 ? kBandFirstEntry : 0);
}

}  // namespace vistrel::imaging
