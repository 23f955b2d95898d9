// Any picture turned into a screen: the framing on the 4:3 display, the
// colours kept, the animated band, and the palette animation.

#include <gtest/gtest.h>

#include <QPainter>
#include <QSet>
#include <cmath>

#include "imaging/PaletteAnimation.h"
#include "imaging/Resample.h"
#include "imaging/ScreenConversion.h"
#include "library/ScreenCheck.h"

using namespace vistrel;
using namespace vistrel::imaging;

namespace {

// A picture with smooth gradients, hard edges and fine detail, like a photograph.
QImage photograph(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            image.setPixel(x, y, qRgb(int(255 * u), int(128 + 127 * std::sin(9 * v + 4 * u)),
                                      int(255 * (1 - v) * (0.5 + 0.5 * std::cos(13 * u)))));
        }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 220, 40));
    painter.drawEllipse(QRectF(width * 0.6, height * 0.2, width * 0.25, height * 0.3));
    return image;
}

QImage solid(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage decoded(const std::string& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) sum += d * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Dithered to 256 colours, a picture of smooth gradients in every hue keeps
// about 28 dB; a wrong palette or a shifted picture falls far below.
constexpr double kKeptPicture = 26.0;

// Which rows of a column, from the top, show `colour` (give or take the edge blending).
std::pair<int, int> rowsShowing(const QImage& screen, int column, QColor colour) {
    int first = -1, last = -1;
    for (int y = 0; y < screen.height(); ++y)
        if (screen.pixelColor(column, y) == colour) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}

TEST(ScreenConversion, FramesThePictureForTheFourByThreeDisplay) {
    ConversionOptions fit;
    fit.border = QColor(0, 0, 255);
    // 16:9 fits 640 x 360 of the 640 x 480 display: 300 of the 400 rows, all 320 columns.
    const QImage wide = framedPicture(solid(1920, 1080, Qt::red), fit);
    ASSERT_EQ(wide.size(), QSize(320, 400));
    EXPECT_EQ(rowsShowing(wide, 160, Qt::red), std::make_pair(50, 349));
    EXPECT_EQ(wide.pixelColor(0, 0), QColor(0, 0, 255));
    // 4:3 fills the screen whatever its size.
    EXPECT_EQ(rowsShowing(framedPicture(solid(64, 48, Qt::red), fit), 0, Qt::red), std::make_pair(0, 399));
    // A tall picture gets borders at the sides: 1080 x 1920 shows 270 units wide, 135 columns.
    const QImage tall = framedPicture(solid(1080, 1920, Qt::red), fit);
    EXPECT_EQ(tall.pixelColor(91, 200), QColor(0, 0, 255));
    EXPECT_EQ(tall.pixelColor(92, 200), QColor(Qt::red));
    EXPECT_EQ(tall.pixelColor(226, 200), QColor(Qt::red));
    EXPECT_EQ(tall.pixelColor(227, 200), QColor(0, 0, 255));
    // A transparent picture shows the border colour through.
    EXPECT_EQ(framedPicture(solid(32, 24, Qt::transparent), fit).pixelColor(10, 10), QColor(0, 0, 255));

    // Filling crops a 16:9 picture to its middle 4:3: the outer eighths are gone.
    QImage banded = solid(1920, 1080, Qt::green);
    QPainter(&banded).fillRect(240, 0, 1440, 1080, Qt::red);
    ConversionOptions fill;
    fill.framing = Framing::Fill;
    const QImage cropped = framedPicture(banded, fill);
    for (int x : {0, 1, 160, 318, 319}) EXPECT_EQ(cropped.pixelColor(x, 200), QColor(Qt::red)) << x;

    // A 256-colour picture is framed as the same picture in full colour is,
    // not dithered back into its own colours on the way.
    const QImage indexed = photograph(640, 480).convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(framedPicture(indexed, fill), framedPicture(indexed.convertToFormat(QImage::Format_RGB32), fill));
}

TEST(ScreenConversion, ALargePictureIsScaledInBandsToTheSamePixelsAsWhole) {
    if (!haveLanczosResize()) GTEST_SKIP() << "ImageMagick's core library is not installed";
    // Heights whose ratio to the screen's has a short step, a long one and
    // none, made smaller and larger; with and without transparency.
    struct Case {
        QSize from, to;
        bool alpha;
    };
    for (const Case& c : {Case{{1440, 1080}, {320, 400}, false}, Case{{1600, 1200}, {320, 400}, false},
                          Case{{1707, 1280}, {320, 400}, false}, Case{{1500, 1129}, {320, 397}, false},
                          Case{{640, 480}, {320, 400}, false}, Case{{300, 200}, {320, 400}, false},
                          Case{{1200, 1200}, {320, 300}, true}}) {
        QImage picture = photograph(c.from.width(), c.from.height());
        if (c.alpha) {
            picture = picture.convertToFormat(QImage::Format_ARGB32);
            QPainter(&picture).fillRect(QRect(QPoint(0, 0), c.from / 3), Qt::transparent);
        }
        const QImage whole = resampled(picture, c.to, 1);
        ASSERT_EQ(whole.size(), c.to);
        EXPECT_EQ(resampled(picture, c.to), whole) << c.from.width() << "x" << c.from.height() << " to " << c.to.height();
    }
}

TEST(ScreenConversion, GivesAValidScreenThatKeepsThePicture) {
    struct Case {
        const char* name;
        QImage picture;
        Framing framing;
    };
    const std::vector<Case> cases = {
        {"photograph, 1920 x 1080, fit", photograph(1920, 1080), Framing::Fit},
        {"photograph, 640 x 480, fill", photograph(640, 480), Framing::Fill},
        {"tiny indexed picture", photograph(16, 12).convertToFormat(QImage::Format_Indexed8), Framing::Fill},
        {"one colour", solid(300, 200, QColor(10, 20, 30)), Framing::Fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionOptions options;
        options.framing = c.framing;
        std::string error;
        const auto bytes = screenFile(c.picture, options, error);
        ASSERT_TRUE(bytes) << error;
        const ScreenCheck check = checkScreen(*bytes, bytes->size());
        EXPECT_TRUE(check.showable()) << describeScreen(check);
        EXPECT_FALSE(check.animated());
        EXPECT_GE(psnr(decoded(*bytes), framedPicture(c.picture, options)), kKeptPicture);
    }
}

TEST(ScreenConversion, AddsAnAnimatedBandBelowAPictureOf236Colours) {
    ConversionOptions options;
    options.framing = Framing::Fill;
    options.bandHeight = 40;
    std::string error;
    const auto bytes = screenFile(photograph(640, 480), options, error);
    ASSERT_TRUE(bytes) << error;
    const ScreenCheck check = checkScreen(*bytes, bytes->size());
    EXPECT_TRUE(check.showable());
    EXPECT_EQ(check.firstCycling, kBandFirstEntry);

    const QImage screen = decoded(*bytes);
    ASSERT_EQ(screen.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; x += 7) {
            const int index = screen.pixelIndex(x, y);
            if (y < 360)
                ASSERT_LT(index, kBandFirstEntry) << x << "," << y;
            else
                ASSERT_GE(index, kBandFirstEntry) << x << "," << y;
        }
    // The band shows all of its 20 colours, different from each other.
    QSet<QRgb> bandColours;
    for (int x = 0; x < 320; ++x) bandColours.insert(screen.pixel(x, 399));
    EXPECT_EQ(bandColours.size(), 20);
    EXPECT_GE(psnr(screen.copy(0, 0, 320, 360), framedPicture(photograph(640, 480), options).copy(0, 0, 320, 360)),
              kKeptPicture);
}

TEST(ScreenConversion, ABandLeavesThePictureWholeAboveIt) {
    // A 4:3 picture fills the screen's whole height; its last tenth is red.
    QImage picture = solid(640, 480, Qt::white);
    QPainter(&picture).fillRect(0, 432, 640, 48, Qt::red);
    for (Framing framing : {Framing::Fit, Framing::Fill}) {
        SCOPED_TRACE(framing == Framing::Fit ? "fit" : "fill");
        ConversionOptions options;
        options.framing = framing;
        options.bandHeight = 40;
        std::string error;
        const auto bytes = screenFile(picture, options, error);
        ASSERT_TRUE(bytes) << error;
        const auto [first, last] = rowsShowing(decoded(*bytes), 160, Qt::red);
        // The red bottom of the picture reaches down to the band, not under it.
        EXPECT_GT(first, 300);
        EXPECT_LT(first, 350);
        EXPECT_EQ(last, 359);
    }
}

TEST(ScreenConversion, APictureOfFewColoursKeepsThemUndithered) {
    // Four flat colours: scaled, their edges blend into a few dozen more.
    QImage picture = solid(640, 480, QColor(200, 30, 30));
    QPainter painter(&picture);
    painter.fillRect(0, 0, 321, 241, QColor(20, 90, 200));
    painter.fillRect(321, 241, 319, 239, QColor(240, 240, 120));
    painter.fillRect(100, 300, 77, 55, QColor(10, 10, 10));
    painter.end();
    std::string error;
    const auto bytes = screenFile(picture, ConversionOptions{}, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(decoded(*bytes).convertToFormat(QImage::Format_RGB32),
              framedPicture(picture, ConversionOptions{}).convertToFormat(QImage::Format_RGB32));
}

TEST(PaletteAnimation, RotatesTheCyclingEntriesOneLowerEachStep) {
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(qRgb(i, 0, 0));
    auto entry = [](const QList<QRgb>& p, int i) { return qRed(p[i]); };

    const QList<QRgb> one = cycledPalette(palette, 236, 1);
    EXPECT_EQ(entry(one, 235), 235);  // below the cycling entries nothing moves
    EXPECT_EQ(entry(one, 236), 237);
    EXPECT_EQ(entry(one, 254), 255);
    EXPECT_EQ(entry(one, 255), 236);
    const QList<QRgb> seven = cycledPalette(palette, 236, 7);
    EXPECT_EQ(entry(seven, 236), 243);
    EXPECT_EQ(entry(seven, 249), 236);
    EXPECT_EQ(entry(seven, 255), 242);
    EXPECT_EQ(cycledPalette(palette, 236, 20), palette);  // a full turn
    EXPECT_EQ(cycledPalette(palette, 236, 20 * 1000 + 1), one);
    EXPECT_EQ(cycledPalette(palette, 236, -1), cycledPalette(palette, 236, 19));
    EXPECT_EQ(entry(cycledPalette(palette, 1, 1), 1), 2);
    EXPECT_EQ(entry(cycledPalette(palette, 1, 1), 255), 1);
    for (int none : {0, 256, -3}) EXPECT_EQ(cycledPalette(palette, none, 5), palette);
    // A short palette is taken as padded with black.
    const QList<QRgb> padded = cycledPalette(QList<QRgb>{qRgb(1, 2, 3)}, 250, 1);
    ASSERT_EQ(padded.size(), 256);
    EXPECT_EQ(padded[0], qRgb(1, 2, 3));
    EXPECT_EQ(padded[255], qRgb(0, 0, 0));
}

}  // namespace
