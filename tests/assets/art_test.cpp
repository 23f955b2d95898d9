// Generated screens, the BMP writer, and the demo maker run as a program.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

#include "assets/art/Bmp.h"
#include "assets/art/MedianCut.h"
#include "assets/art/SampleScreen.h"

namespace {

namespace fs = std::filesystem;
using namespace vistrel::art;

// Bytes that do not decode give a null image of size 0 by 0, so the size checks in the tests fail
// on it.
QImage decode(const std::string& bytes) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
}

// A file that cannot be opened reads as an empty string, which readBmpHeader refuses, so a missing
// screen still fails its test.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(SampleScreen, IsA320By400PaletteBmpThatQtLoads) {
    // The last seed is more than a signed 32-bit integer holds, so the upper half of the unsigned
    // range is covered too.
    for (const unsigned seed : {0u, 1u, 77u, 4000000000u}) {
        SCOPED_TRACE(seed);
        const std::string bytes = sampleScreenBmp(seed);
        const auto header = readBmpHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, 320);
        EXPECT_EQ(header->height, 400);
        EXPECT_EQ(header->bitsPerPixel, 8);
        EXPECT_EQ(header->paletteEntries, 256);
        // Two headers, 256 palette entries of 4 bytes and 128,000 pixels make 129,078 bytes. A row
        // of 320 is already a multiple of four, so no padding is counted.
        EXPECT_EQ(bytes.size(), 14u + 40u + 256u * 4u + 320u * 400u);

        const QImage image = decode(bytes);
        EXPECT_EQ(image.size(), QSize(320, 400));
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.colorCount(), 256);
    }
}

TEST(SampleScreen, EachSeedGivesItsOwnPictureAndTheSameOneAgain) {
    std::set<std::string> files;
    std::set<QByteArray> pictures;
    for (unsigned seed = 0; seed < 40; ++seed) {
        const std::string bytes = sampleScreenBmp(seed);
        files.insert(bytes);
        // The pictures are compared as colours as well as files, because two files that differ
        // only in the order of their palettes would look the same.
        const QImage rgb = decode(bytes).convertToFormat(QImage::Format_RGB32);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes()));
    }
    EXPECT_EQ(files.size(), 40u);
    EXPECT_EQ(pictures.size(), 40u);
    // Two separate calls must agree byte for byte, so a picture may depend on nothing but its
    // seed.
    EXPECT_EQ(sampleScreenBmp(12), sampleScreenBmp(12));
}

TEST(Bmp, RowsAreStoredBottomUpAndPaddedToFourBytes) {
    Palette palette{};
    palette[1] = {255, 0, 0};
    palette[2] = {0, 255, 0};
    palette[3] = {0, 0, 255};
    palette[4] = {255, 255, 0};
    const std::vector<std::uint8_t> pixels{1, 2, 3,   // top row
                                           4, 0, 1};  // bottom row
    const std::string bytes = writeBmp8(3, 2, palette, pixels);
    // Each row of 3 pixels takes 4 bytes, so two rows take 8 and the whole file 1,086.
    EXPECT_EQ(bytes.size(), 14u + 40u + 1024u + 2u * 4u);
    // The bottom row comes first in the file, each row padded with one zero byte.
    EXPECT_EQ(bytes.substr(14 + 40 + 1024), std::string("\x04\x00\x01\x00\x01\x02\x03\x00", 8));

    // Decoding turns the rows upright again: pixel (0, 0) is the first value of the top row, 1,
    // which is red.
    const QImage image = decode(bytes);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 0));
    // Palette entry 0 was not set above, and its initial value must come out as black.
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));

    // Six pixels cannot fill 3 by 3, which needs nine. In the second call the count does match, 0
    // for 0 by 0, so there it is the empty size itself that must be refused.
    EXPECT_THROW(writeBmp8(3, 3, palette, pixels), std::invalid_argument);
    EXPECT_THROW(writeBmp8(0, 0, palette, {}), std::invalid_argument);
}

TEST(Bmp, HeaderReaderRefusesWhatIsNotABmp) {
    const std::string bmp = sampleScreenBmp(3);
    // The first three end before the 54 bytes of headers do. The last keeps the full length and
    // has only its first eight bytes replaced, so length alone cannot be the test.
    for (const std::string& bytes : {std::string(), std::string("BM"), bmp.substr(0, 40),
                                     std::string("\x89PNG\r\n\x1a\n") + bmp.substr(8)}) {
        EXPECT_FALSE(readBmpHeader(bytes)) << bytes.size() << " bytes";
    }
}

TEST(MedianCut, KeepsFewColoursExactlyAndApproximatesMany) {
    const std::vector<Rgb> few{{1, 2, 3}, {200, 10, 10}, {1, 2, 3}, {0, 0, 0}};
    using Colour = std::tuple<int, int, int>;
    // A multiset keeps duplicates, so a colour listed twice in the palette, or an unused filler
    // entry, would make the comparison fail.
    std::multiset<Colour> kept;
    for (const Rgb& c : medianCutPalette(few))
        kept.insert({c.red, c.green, c.blue});
    EXPECT_EQ(kept, (std::multiset<Colour>{{1, 2, 3}, {200, 10, 10}, {0, 0, 0}}));

    // A smooth ramp of 256 * 4 shades squeezed into 32 colours stays close everywhere.
    std::vector<Rgb> ramp;
    // Red climbs from 0 to 255 while green falls and blue cycles through 0 to 3, so all 1,024
    // colours differ.
    for (int i = 0; i < 1024; ++i)
        ramp.push_back({static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(255 - i / 4),
                        static_cast<std::uint8_t>(i % 4)});
    const std::vector<Rgb> squeezed = medianCutPalette(ramp, 32);
    EXPECT_EQ(squeezed.size(), 32u);
    for (const Rgb& c : ramp) {
        // Starts above the largest possible distance, 3 * 255 = 765, so the first palette colour
        // always replaces it.
        int best = 1 << 30;
        for (const Rgb& p : squeezed)
            best = std::min(best, std::abs(c.red - p.red) + std::abs(c.green - p.green) + std::abs(c.blue - p.blue));
        // Cut evenly, 32 neighbouring shades share one colour and span 8 values of red, 8 of green
        // and 4 of blue. A middle colour is then at most 4 + 4 + 2 = 10 away, which leaves some
        // room below 16.
        EXPECT_LE(best, 16) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    }
}

// Gives each test a new directory and runs the program named by VISTREL_MAKE_DEMO as a separate
// process, so the tests judge it by its exit status, its output and the files it leaves.
class MakeDemo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vistrel-art-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so pattern must be writable and
        // is the real path only after this succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    struct Run {
        // The exit status, or -1 when the program could not be started or did not exit normally.
        int status;
        std::string output;  // standard output and error together
    };

    static Run run(const std::vector<fs::path>& arguments) {
        // Each path is put in single quotes so that the shell keeps one with spaces, such as
        // "plain file", as one argument.
        std::string command = "'" VISTREL_MAKE_DEMO "'";
        for (const fs::path& argument : arguments)
            command += " '" + argument.string() + "'";
        // popen passes on standard output only; joining standard error to it lets a test check
        // messages, or that there are none.
        command += " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return {-1, "popen failed"};
        std::string output;
        char buffer[256];
        // Reads until the program closes its output. Closing the pipe sooner could end a program
        // that is still writing.
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        // pclose waits for the program and gives a wait status, from which the exit code has to be
        // unpacked.
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    fs::path root_;
};

// Five full sets of three screens, one set with logo.sys alone, and the three installed screens:
// 19 files.
const std::vector<std::string> kScreens{
    "lib/Night Sky/logo.sys",          "lib/Night Sky/logow.sys",          "lib/Night Sky/logos.sys",
    "lib/Seaside/logo.sys",            "lib/Seaside/logow.sys",            "lib/Seaside/logos.sys",
    "lib/Mountains/logo.sys",          "lib/Mountains/logow.sys",          "lib/Mountains/logos.sys",
    "lib/Retro/Amber/logo.sys",        "lib/Retro/Amber/logow.sys",        "lib/Retro/Amber/logos.sys",
    "lib/Retro/Green Screen/logo.sys", "lib/Retro/Green Screen/logow.sys", "lib/Retro/Green Screen/logos.sys",
    "lib/Sunrise/logo.sys",
    "c/logo.sys",                      "c/WINDOWS/logow.sys",              "c/WINDOWS/logos.sys",
};

TEST_F(MakeDemo, MakesTheSampleLibraryAndTheInstalledScreens) {
    const Run result = run({root_ / "lib", root_ / "c"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");

    // Paths are taken relative to the root so that they compare with kScreens. Only regular files
    // count, so an unexpected empty folder would not show here.
    std::set<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        if (entry.is_regular_file())
            made.insert(fs::relative(entry.path(), root_).string());
    std::set<std::string> expected(kScreens.begin(), kScreens.end());
    expected.insert("lib/Retro/group.txt");
    expected.insert("lib/readme.doc");
    EXPECT_EQ(made, expected);  // no Originals or Default: the program captures those
    EXPECT_EQ(fs::file_size(root_ / "lib/Retro/group.txt"), 0u);

    std::set<std::string> distinct;
    for (const std::string& name : kScreens) {
        SCOPED_TRACE(name);
        const std::string bytes = readFile(root_ / name);
        const auto header = readBmpHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->bitsPerPixel, 8);
        EXPECT_EQ(header->paletteEntries, 256);
        EXPECT_EQ(decode(bytes).size(), QSize(320, 400));
        distinct.insert(bytes);
    }
    // The set holds whole file contents, so equal sizes mean that no two screens are alike, the
    // installed ones included.
    EXPECT_EQ(distinct.size(), kScreens.size());
}

TEST_F(MakeDemo, RerunKeepsExistingFilesAndMakesOnlyWhatIsMissing) {
    ASSERT_EQ(run({root_ / "lib", root_ / "c"}).status, 0);
    // Kept for a comparison after the second run, which must draw the same picture for this path
    // as the first did.
    const std::string original = readFile(root_ / "lib/Seaside/logow.sys");
    { std::ofstream(root_ / "lib/Night Sky/logo.sys", std::ios::binary) << "my own picture"; }
    { std::ofstream(root_ / "lib/Retro/group.txt") << "notes"; }
    fs::remove(root_ / "lib/Seaside/logow.sys");
    fs::remove(root_ / "c/WINDOWS/logos.sys");

    const Run again = run({root_ / "lib", root_ / "c"});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output, "");
    // This text is no bitmap, so a file must be kept because it is there, whatever it holds.
    EXPECT_EQ(readFile(root_ / "lib/Night Sky/logo.sys"), "my own picture");
    EXPECT_EQ(readFile(root_ / "lib/Retro/group.txt"), "notes");
    EXPECT_EQ(readFile(root_ / "lib/Seaside/logow.sys"), original);
    EXPECT_TRUE(readBmpHeader(readFile(root_ / "c/WINDOWS/logos.sys")));
}

TEST_F(MakeDemo, FailureNamesThePathAndExitsWithOne) {
    { std::ofstream(root_ / "plain file") << "x"; }
    // A regular file stands where a folder is needed, so creating anything below it fails even for
    // a user whom permissions would not stop.
    const fs::path library = root_ / "plain file" / "lib";
    const Run result = run({library, root_ / "c"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "make-demo: " + (library / "Night Sky" / "logo.sys").string() + ": Not a directory\n");
    // The library is made first, and its failure must end the run before drive C is begun.
    EXPECT_FALSE(fs::exists(root_ / "c"));

    // One folder where two are needed is bad usage, and it exits with 1 just as the failure above
    // does.
    const Run usage = run({root_ / "lib"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.output, "usage: make-demo LIBRARY_DIR DRIVE_C_DIR\n       make-demo --samples DIR\n");
}

}  // namespace
