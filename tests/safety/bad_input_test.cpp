// Whatever the settings file, a screen file, a folder name or drives.ini
// holds, the programs go on: each case gets the program's own behaviour or a
// clear message, and nothing crashes or hangs.

#include <cstdint>
#include <random>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Seeds = std::vector<int>;
// The background expected when the settings file yields no usable colour.
const QColor kDesignGrey(0xC0, 0xC0, 0xC0);

// The standard fixes the output of mt19937 for a given seed, so the same arguments give the same
// bytes on every run.
std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random() & 0xFF);
    return bytes;
}

// A Windows bitmap header for the dimensions given, with `data` bytes of pixels after it.
std::string bmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits, std::size_t data) {
    std::string out;
    // Appends the low bytes of value, least significant first, as the format wants them: put(40,
    // 4) gives 28 00 00 00 in hex.
    auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
    };
    // Pixels start after the 14-byte file header, the 40-byte info header and, up to 8 bits, a
    // palette of 4 bytes per colour: 54 + 1024 = 1078 for 8 bits, 54 for 24. The pixel bytes given
    // need not match the dimensions, which lets a case claim far more than it holds.
    const std::uint32_t offset = 14 + 40 + (bits <= 8 ? 4u << bits : 0u);
    out += "BM";
    put(offset + data, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    // The cast keeps the bit pattern of a negative width: -320 is written as 0xFFFFFEC0.
    put(std::uint32_t(width), 4);
    put(std::uint32_t(height), 4);
    put(1, 2);
    put(bits, 2);
    put(0, 4);  // no compression
    put(data, 4);
    put(3780, 4);
    put(3780, 4);
    put(0, 4);
    put(0, 4);
    out.resize(offset, '\0');  // the palette, all black
    out += std::string(data, '\x01');
    return out;
}

class BadInput : public MainWindowTest {
public:
    // Gives each case an empty library with Originals in it. The window goes before the files it
    // showed, and the working directory is entered again because removing the library removed the
    // folder the process stood in.
    void reset() {
        window.reset();
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        makeOriginals();
    }
    QColor background() const { return window->surface->palette().color(QPalette::Window); }
    QColor headings() const { return window->lblNewSet->palette().color(QPalette::WindowText); }
};

TEST_F(BadInput, SettingsFilesOfEveryShapeGiveTheirColourOrTheDesign) {
    const std::string megabyteLine(1 << 20, 'x');
    // Colour numbers hold red in the lowest byte, so 255 is red, 65280 green and 16711680 blue.
    // Where the key comes twice the first one counts, whatever its case; a NUL ends the value, so
    // 25 is read and the 5 after it is not.
    const struct Case {
        const char* name;
        std::string text;
        QColor background;
    } cases[] = {
        {"binary garbage", garbage(4096, 1), kDesignGrey},
        {"garbage, then the section", garbage(4096, 2) + "\n[Colors]\nBackground=255\n", QColor(255, 0, 0)},
        {"a line of a megabyte first", megabyteLine + "\n[Colors]\r\nBackground=65280\r\n", QColor(0, 255, 0)},
        {"a value of 300 digits", "[Colors]\nBackground=" + std::string(300, '1') + "\n", kDesignGrey},
        {"trailing blanks after the value", "[Colors]\nBackground=255" + std::string(300, ' ') + "\n",
         QColor(255, 0, 0)},
        {"no section", "Background=255\n", kDesignGrey},
        {"the key twice", "[Colors]\nBackground=255\nbackground=65280\n", QColor(255, 0, 0)},
        {"CR line ends only", "[Colors]\rBackground=16711680\rHeadings=255\r", QColor(0, 0, 255)},
        {"CRLF line ends", "[Colors]\r\nBackground=16711680\r\n", QColor(0, 0, 255)},
        {"a NUL inside the value", std::string("[Colors]\nBackground=25\0 5\n", 26), QColor(25, 0, 0)},
        {"a UTF-8 byte order mark", "\xEF\xBB\xBF[Colors]\r\nBackground=255\r\n", QColor(255, 0, 0)},
        {"a picture key naming a wildcard", "[Colors]\nImage=C:\\*.*\nBackground=255\n", QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        drive.file(drive.lib("logo.ini"), c.text);
        start();
        EXPECT_EQ(background(), c.background);
        EXPECT_TRUE(window->picBackground->pixmap().isNull());

        // A choice made now is kept beside whatever the file holds, and the
        // next start shows both.
        dialogs->answerColour(65535);
        // 65535 is 0x00FFFF, full red and green, hence the yellow expected below. In the case with
        // CR line ends the file already has Headings=255, which the new choice must replace.
        window->mnuCustomizeColorsHeadings_Click();
        EXPECT_TRUE(dialogs->messages.empty());
        start();
        EXPECT_EQ(headings(), QColor(255, 255, 0));
        EXPECT_EQ(background(), c.background);
    }
}

TEST_F(BadInput, ScreensThatAreNoPictureAreStillInstalledByteForByte) {
    const std::string screen = TestDrive::screenBytes(100);
    // What the preview shows of the bad file: nothing, or what can be read of it.
    const struct Case {
        // shown is what the preview of slot 0 must report: 0 for no picture, -1 for the screen cut
        // short, of which a part can be read.
        const char* name;
        std::string bytes;
        int shown;
    } cases[] = {
        {"text", "this is no picture\r\n", 0},
        {"an empty file", "", 0},
        {"garbage", garbage(129078, 3), 0},
        {"a screen cut short", screen.substr(0, 2000), -1},
        {"a header only", screen.substr(0, 54), 0},
        {"100000 by 100000 pixels", bmpHeader(100000, 100000, 8, 4096), 0},
        {"2 billion by 1 pixels", bmpHeader(0x7FFFFFFF, 1, 24, 4096), 0},
        {"a negative width", bmpHeader(-320, 400, 8, 128000), 0},
        {"no pixels", bmpHeader(0, 0, 8, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Only slots 1 and 2 are made as real screens, with seeds 101 and 102; the bad bytes are
        // then written as slot 0.
        makeSet("Set", {1, 2});
        drive.file(drive.lib("Set/logo.sys"), c.bytes);
        installAll();
        start();
        click("Set\\");
        EXPECT_EQ(previews(), (Seeds{c.shown, 101, 102}));
        window->cmdSetCur_Click();
        // Installing must copy the file as it is: a picture that cannot be decoded still arrives
        // with the same bytes.
        EXPECT_EQ(TestDrive::read(installed(0)), c.bytes);
        EXPECT_EQ(installedPreviews(), (Seeds{c.shown, 101, 102}));
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    }
}

TEST_F(BadInput, FolderNamesOfAnyKindWorkLikeAnyOther) {
    // Some names hold wildcard, format or drive characters, and one has 255 bytes, the usual limit
    // for a name on Linux file systems. Each must be taken literally all the way from the tree to
    // the copy.
    const std::vector<std::string> names = {
        "Café Noir",          // UTF-8
        "Caf\xE9",            // Latin-1, no UTF-8 at all
        "Caf\xE8",            // a second one that reads the same
        "  blanks  ",
        "*",
        "a?c",
        "[x]",
        "a..b",
        "%s%n",
        std::string(255, 'L'),
        "C:",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        reset();
        makeSet(name, {0, 1, 2});
        // A second set without screens stands beside the named one, so a name such as * that was
        // taken as a pattern would have something else to match.
        makeSet("Other", {});
        installAll();
        start();
        click(name + "\\");
        EXPECT_EQ(previews(), (Seeds{100, 101, 102}));
        window->cmdSetCur_Click();
        EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    }
}

}  // namespace
