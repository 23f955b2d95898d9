/*
 * Builds screens in memory, spoils them one header field or one cut at a time, and compares the
 * sentence describeScreen makes of what checkScreen found. checkScreen takes the bytes at hand and
 * the size of the file separately, so a test can claim a file far larger than the bytes it passes.
 * The last test goes through checkScreenFile, with files on disk and its errors.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <climits>
#include <fstream>

#include "library/ScreenCheck.h"
#include "tests/fixtures/ScreenBytes.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// The byte array is declared before the buffer that writes into it, so it outlives it. A format Qt
// has no writer for makes save() return false and shows up here, not as a puzzling difference
// later.
std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes.toStdString();
}

// A new QImage holds undefined pixels until it is filled. Qt saves this 32-bit format as a BMP of
// 24 bits per pixel, which the true colour case counts on.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 200));
    return image;
}

// Takes the bytes by value, so the valid screen the cases share stays unchanged. Most header
// fields are 4 bytes wide; a 2-byte one needs its size given.
std::string changed(std::string bytes, std::size_t at, std::uint32_t value, int size = 4) {
    setField(bytes, at, value, size);
    return bytes;
}

std::string describe(const std::string& bytes) { return describeScreen(checkScreen(bytes, bytes.size())); }

TEST(ScreenCheck, TellsWhyWindowsCannotShowAFile) {
    const std::string screen = screenFile();
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;
    };
    // Offsets are those of the BMP header: 10 where the pixels begin, 14 header size, 22 height
    // (negative for top down), 30 compression. Entries cycle from the number of important colours
    // up to 255, so 236 gives 256 - 236 = 20, while 0 and 256 give none. One change can bring two
    // complaints: with a 124-byte header the palette would end at 14 + 124 + 1024 = 1162, beyond
    // the 1078 that fits a 40-byte one.
    const std::vector<Case> cases = {
        {"valid", screen, "Windows can show it; not animated"},
        {"animated like Windows' own", screenFile(1, 236),
         "Windows can show it; animated, 20 palette entries cycle (236 to 255)"},
        {"animated from entry 1", screenFile(1, 1), "Windows can show it; animated, 255 palette entries cycle (1 to 255)"},
        {"all colours important is no animation", screenFile(1, 256), "Windows can show it; not animated"},
        {"PNG", encoded(picture(320, 400), "PNG"), "Windows cannot show it: a PNG picture, not a Windows bitmap"},
        {"JPEG", encoded(picture(320, 400), "JPEG"), "Windows cannot show it: a JPEG picture, not a Windows bitmap"},
        {"GIF", std::string("GIF89a\x01\0\x01\0\0\0\0;", 14),
         "Windows cannot show it: a GIF picture, not a Windows bitmap"},
        {"text", "hello, world", "Windows cannot show it: not a Windows bitmap"},
        {"empty", "", "Windows cannot show it: an empty file"},
        {"true colour, wrong size", encoded(picture(1024, 768), "BMP"),
         "Windows cannot show it: 1024 \u00d7 768 pixels; Windows shows 320 \u00d7 400; "
         "24 bits per pixel; Windows needs 256 colours"},
        {"256 colours, wrong size", screenFile(1, 0, 640, 480),
         "Windows cannot show it: 640 \u00d7 480 pixels; Windows shows 320 \u00d7 400"},
        {"RLE8", changed(screen, 30, 1), "Windows cannot show it: compressed (RLE8)"},
        {"top down", changed(screen, 22, std::uint32_t(-400)),
         "Windows cannot show it: rows stored from the top down; Windows needs them from the bottom up"},
        {"one byte short", screen.substr(0, screen.size() - 1),
         "Windows cannot show it: the file ends before its pixels do"},
        {"ends in its palette", screen.substr(0, 200), "Windows cannot show it: the file ends before its palette does"},
        {"ends in its header", screen.substr(0, 30), "Windows cannot show it: the file ends inside its header"},
        {"just the magic", "BM", "Windows cannot show it: the file ends inside its header"},
        {"OS/2 header", changed(screen, 14, 12), "Windows cannot show it: an OS/2 bitmap; Windows needs a Windows bitmap"},
        {"newer header", changed(screen, 14, 124),
         "Windows cannot show it: a bitmap with a 124-byte header; Windows needs the 40-byte one; "
         "the palette runs into the pixels"},
        {"palette over the pixels", changed(screen, 10, 100), "Windows cannot show it: the palette runs into the pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.bytes), c.line);
    }
}

TEST(ScreenCheck, HostileHeadersAreReadWithoutGoingPastTheirEnd) {
    // The fields get values at the edge of their types: in 32 bits, 14 + 4294967295 would wrap
    // round to 13, and INT32_MIN has no positive counterpart, so sums and signs need wider
    // numbers.
    std::string hostile = screenFile().substr(0, kScreenHeadBytes);
    setField(hostile, 2, UINT32_MAX);   // file size
    setField(hostile, 10, UINT32_MAX);  // pixel offset
    setField(hostile, 14, UINT32_MAX);  // header size
    setField(hostile, 18, INT32_MAX);
    setField(hostile, 22, std::uint32_t(INT32_MIN));
    setField(hostile, 28, 0xffff, 2);
    setField(hostile, 46, UINT32_MAX);
    // The head alone, claiming a huge file: the check reads only what it has.
    const ScreenCheck check = checkScreen(hostile, UINT64_MAX);
    EXPECT_FALSE(check.showable());
    EXPECT_FALSE(check.animated());
    EXPECT_EQ(check.problems.front(), "a bitmap with a 4294967295-byte header; Windows needs the 40-byte one");

    // Every prefix of a valid screen's header is taken, however short.
    const std::string screen = screenFile(1, 236);
    // Each prefix is passed with its own length as the file size, from the empty file up to the
    // full head; none can be showable, as the pixels are missing.
    for (std::size_t size = 0; size <= kScreenHeadBytes; ++size) {
        const std::string head = screen.substr(0, size);
        EXPECT_FALSE(checkScreen(head, size).showable()) << size;
    }
}

TEST(ScreenCheck, ReadsTheHeadOfAFileOnDisk) {
    TestDrive drive;
    const auto file = drive.root() / "logo.sys";
    drive.file(file, screenFile(3, 236));
    const auto checked = checkScreenFile(file);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->showable());
    EXPECT_EQ(checked->firstCycling, 236);
    EXPECT_EQ(checked->cyclingEntries(), 20);

    const auto missing = checkScreenFile(drive.root() / "none.sys");
    ASSERT_FALSE(missing);
    // The reasons are the system's own texts for its error codes. On Linux a folder can be opened
    // for reading and fails only when read, so a successful open does not yet prove there is a
    // file.
    EXPECT_EQ(missing.error().reason, "No such file or directory");
    const auto folder = checkScreenFile(drive.root());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().reason, "Is a directory");
}

}  // namespace
