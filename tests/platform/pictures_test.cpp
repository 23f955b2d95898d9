// Pictures are read by their content, whatever their name: screens are
// bitmaps named ".sys", backgrounds may be JPEG or GIF files under any name,
// and a name need not be UTF-8.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "assets/art/SampleScreen.h"
#include "platform/toolkit/ImageBox.h"
#include "platform/toolkit/Pictures.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// A generated screen saved in another format.
std::string screenAs(const char* format) {
    const std::string bmp = art::sampleScreenBmp(7);
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()), int(bmp.size()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

TEST(Pictures, ReadByContent) {
    qtApp();
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a screen", "logo.sys", art::sampleScreenBmp(3), true},
        {"a bitmap under another name", "picture.jpg", art::sampleScreenBmp(4), true},
        {"a name that is not UTF-8", "caf\xe9.sys", art::sampleScreenBmp(5), true},
        {"a PNG named like a screen", "logow.sys", screenAs("PNG"), true},
        {"a JPEG named like a bitmap", "back.bmp", screenAs("JPEG"), true},
        {"a damaged bitmap", "logos.sys", "BM" + std::string(60, '\x01'), false},
        {"text", "notes.sys", "not a picture at all", false},
    };
    TestDrive drive;
    for (const Case& c : cases) {
        drive.file(drive.lib(c.file), c.bytes);
        const QPixmap picture = LoadPicture(drive.fs(), "C:\\Vistrel\\" + std::string(c.file));
        EXPECT_EQ(!picture.isNull(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_TRUE(showsScreen(picture, c.bytes)) << c.name;
        }
    }
    EXPECT_TRUE(LoadPicture(drive.fs(), "C:\\Vistrel\\missing.sys").isNull());
    EXPECT_TRUE(LoadPicture(drive.fs(), "").isNull());
}

// A preview shows its whole screen smoothly stretched to the inside of its
// one-pixel border, follows a resize, and is empty again for a null picture.
TEST(Pictures, PreviewStretchesTheScreenInsideItsBorder) {
    qtApp();
    TestDrive drive;
    const std::string bytes = art::sampleScreenBmp(9);
    drive.file(drive.lib("logo.sys"), bytes);
    const QImage screen = LoadPictureImage(drive.fs(), "C:\\Vistrel\\logo.sys");
    ASSERT_TRUE(showsScreen(screen, bytes));
    EXPECT_EQ(screen.format(), QImage::Format_Indexed8);  // kept as the file holds it

    QWidget window;
    auto* box = new ImageBox(&window);
    const QImage empty = box->grab().toImage();
    // In full colour, never dithered into the screen's 256 colours again. A box
    // under half the screen's size is filled through a halved copy, which may
    // move a pixel's colour a little where the screen has fine detail.
    for (const QSize size : {QSize(97, 97), QSize(160, 60), QSize(200, 300)}) {
        box->resize(size);
        box->setPicture(screen);
        const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = screen.convertToFormat(QImage::Format_RGB32)
                                    .scaled(size - QSize(2, 2), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage inside = shown.copy(1, 1, size.width() - 2, size.height() - 2);
        ASSERT_EQ(inside.size(), expected.size());
        double total = 0;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x) {
                const QRgb a = inside.pixel(x, y), b = expected.pixel(x, y);
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(total / (3.0 * inside.width() * inside.height()), 0.5) << size.width() << " mean difference";
        if (size == QSize(200, 300)) {
            EXPECT_EQ(inside, expected) << "scaled directly";
        }
        EXPECT_EQ(shown.pixelColor(0, 0), box->palette().color(QPalette::WindowText)) << "the border";
    }
    box->resize(empty.size());
    box->setPicture(QImage());
    EXPECT_FALSE(box->showsPicture());
    EXPECT_EQ(box->grab().toImage(), empty);
}

// A copy made ahead for the box's size is what the box shows, the same as the
// box would make itself; one made for another size is not used.
TEST(Pictures, APreparedPictureIsShownWhereItFits) {
    qtApp();
    const std::string bytes = art::sampleScreenBmp(4);
    const QImage screen = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    QWidget window;
    auto* box = new ImageBox(&window);
    box->resize(97, 97);
    box->setPicture(screen);
    const QImage madeByTheBox = box->grab().toImage();

    const QSize pixels = ImageBox::picturePixels(box->size(), box->devicePixelRatioF());
    ASSERT_EQ(pixels, QSize(95, 95));
    PreparedPicture prepared = preparePicture(screen, pixels);
    EXPECT_EQ(prepared.picture, screen);
    box->setPreparedPicture(prepared);
    EXPECT_EQ(box->grab().toImage(), madeByTheBox);

    // Told apart from what the box would make: a plain red copy.
    QImage red(pixels, QImage::Format_RGB32);
    red.fill(Qt::red);
    box->setPreparedPicture({screen, red});
    EXPECT_EQ(box->grab().toImage().pixelColor(48, 48), QColor(Qt::red));
    EXPECT_EQ(box->picture(), screen);

    red = red.scaled(40, 40);
    box->setPreparedPicture({screen, red});
    EXPECT_EQ(box->grab().toImage(), madeByTheBox);
}

}  // namespace
