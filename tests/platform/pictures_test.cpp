// Pictures are read by their content, whatever their name: screens are
// bitmaps named ".sys", backgrounds may be JPEG or GIF files under any name,
// and a name need not be UTF-8.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <functional>

#include "assets/art/SampleScreen.h"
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

}  // namespace
