// vistrel check and vistrel convert, run as a user runs them.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>

#include "library/ScreenCheck.h"
#include "tests/fixtures/RunVistrel.h"
#include "tests/fixtures/ScreenBytes.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel::testing;

namespace {

// The four files share one drive and serve two runs. When all can be shown the status is 0; one
// bad argument makes it 1, yet the others still get their line, in the order given. A file that
// was read but cannot be shown is told on standard output, while one that cannot be opened is told
// on standard error alone.
TEST(CheckCommand, PrintsOneLinePerFileAndFailsWhenAnyCannotBeShown) {
    TestDrive drive;
    drive.file(drive.root() / "logo.sys", screenFile(1, 236));
    drive.file(drive.root() / "logos.sys", screenFile(2));
    // The eight signature bytes are real and what follows is not PNG data, so the report below
    // rests on how the file begins and needs no picture that decodes.
    drive.file(drive.root() / "photo.png", "\x89PNG\r\n\x1a\n and the rest");
    drive.file(drive.root() / "-dash.sys", screenFile(3));

    // The "--" ends the options. Without it "-dash.sys" would begin like an option instead of
    // naming a file.
    const ProgramRun valid = runVistrel(drive, {"check", "logo.sys", "logos.sys", "--", "-dash.sys"});
    EXPECT_EQ(valid.status, 0);
    // The count includes both ends of the range: 255 - 236 + 1 = 20. The 236 is the second
    // argument given to screenFile for logo.sys; the screens made without it are told as not
    // animated.
    EXPECT_EQ(valid.out,
              "logo.sys: Windows can show it; animated, 20 palette entries cycle (236 to 255)\n"
              "logos.sys: Windows can show it; not animated\n"
              "-dash.sys: Windows can show it; not animated\n");
    EXPECT_EQ(valid.err, "");

    // The missing file stands between two others to show that a failure does not end the run:
    // logos.sys after it is still reported.
    const ProgramRun mixed = runVistrel(drive, {"check", "photo.png", "missing.sys", "logos.sys"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out,
              "photo.png: Windows cannot show it: a PNG picture, not a Windows bitmap\n"
              "logos.sys: Windows can show it; not animated\n");
    EXPECT_EQ(mixed.err, "vistrel check: missing.sys: No such file or directory\n");
}

// The files of a folder, sorted: nothing left behind but what a command wrote.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    // Keeps bare names, without the folder, and takes subfolders as well as files. The directory
    // iterator promises no order, so the list must be sorted before it can be compared with a
    // fixed one.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a fresh "pics" folder with a picture, a screen that is already valid and a text
// file. Commands name them as pics/..., relative to the drive, while the tests reach the same
// files through dir.
class ConvertCommand : public ::testing::Test {
protected:
    ConvertCommand() {
        drive.folder(dir);
        // Red runs from 0 to 399 * 255 / 400 = 254 across and green from 0 to 299 * 255 / 300 =
        // 254 down, so the photo has far more colours than a palette of 256 entries can hold.
        QImage photo(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) photo.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 90));
        photo.save(QString::fromStdString((dir / "photo.png").string()), "PNG");
        drive.file(dir / "logo.sys", screenFile(5, 236));
        drive.file(dir / "notes.txt", "not a picture");
    }
    // Must name just what the constructor puts into dir, in sorted order. A test that expects one
    // more file adds its name and sorts again before comparing with filesIn.
    std::vector<std::string> initialFiles() const { return {"logo.sys", "notes.txt", "photo.png"}; }

    TestDrive drive;
    // Has to stay below drive: members are initialised in the order they are declared, and this
    // one calls drive.root().
    std::filesystem::path dir = drive.root() / "pics";
};

// All cases write to the same out.sys, so from the second one on the command replaces an existing
// screen. The photo's bytes are read before the first run and compared after the last.
TEST_F(ConvertCommand, WritesAScreenWindowsCanShowAndNeverChangesThePicture) {
    const std::string photo = TestDrive::read(dir / "photo.png");
    struct Case {
        std::vector<std::string> options;
        std::string line;
        // The palette entry where cycling starts, as checkScreen reports it; 0 goes with a screen
        // that is not animated.
        int firstCycling;
    };
    // Covers both spellings of an option's value, "--band=30" and "--band 400", the second being
    // the greatest height accepted. A band is what makes the result animated; fitting or filling
    // alone leaves it still.
    const std::vector<Case> cases = {
        {{}, "converted from pics/photo.png; Windows can show it; not animated", 0},
        {{"--fit", "navy"}, "converted from pics/photo.png; Windows can show it; not animated", 0},
        {{"--fill", "--band=30"},
         "converted from pics/photo.png; Windows can show it; animated, 20 palette entries cycle (236 to 255)", 236},
        {{"--band", "400", "--fit", "#102030"},
         "converted from pics/photo.png; Windows can show it; animated, 20 palette entries cycle (236 to 255)", 236},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The options come after both file names here, while the copying test puts one before
        // them, so either place has to work.
        std::vector<std::string> args = {"convert", "pics/photo.png", "pics/out.sys"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runVistrel(drive, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "pics/out.sys: " + c.line + "\n");
        EXPECT_EQ(run.err, "");
        // The written bytes are checked with the library itself, so the test does not rely on the
        // command's own words about its result.
        const std::string written = TestDrive::read(dir / "out.sys");
        const vistrel::ScreenCheck check = vistrel::checkScreen(written, written.size());
        EXPECT_TRUE(check.showable());
        EXPECT_EQ(check.firstCycling, c.firstCycling);
    }
    EXPECT_EQ(TestDrive::read(dir / "photo.png"), photo);
    // Comparing the whole folder also catches a temporary file left beside out.sys.
    std::vector<std::string> expected = initialFiles();
    expected.push_back("out.sys");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dir), expected);
}

TEST_F(ConvertCommand, CopiesAScreenWindowsCanShowUnchanged) {
    // A source that is already a valid screen is not converted again, so --fill is accepted here
    // but changes nothing.
    const ProgramRun run = runVistrel(drive, {"convert", "--fill", "pics/logo.sys", "pics/copy.sys"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "pics/copy.sys: copied unchanged from pics/logo.sys; Windows can show it; animated, 20 palette "
              "entries cycle (236 to 255)\n");
    EXPECT_EQ(TestDrive::read(dir / "copy.sys"), screenFile(5, 236));
}

// A PNG whose text chunk has a broken checksum: libpng warns as it reads it.
std::string pngWithBadTextChunk(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    std::string png = bytes.toStdString();
    // The length 12 must be given, since the text holds zero bytes and would otherwise end at the
    // first. It is 4 bytes of length (value 4), 4 of type and 4 of data: the keyword "ab", a zero
    // and "c".
    const std::string chunk = std::string("\0\0\0\4tEXtab\0c", 12) + "XXXX";  // length, type, data, a wrong CRC
    // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so offset 33 is the
    // first place where another chunk may stand.
    return png.insert(33, chunk);  // after the signature and the header chunk
}

TEST_F(ConvertCommand, ReadsWebpAndTiffAndKeepsThePictureLibrariesQuiet) {
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(20, 140, 220));
    for (const char* format : {"webp", "tiff"}) {
        SCOPED_TRACE(format);
        const std::string name = std::string("pics/picture.") + format;
        // The format string is both the file's ending and the writer Qt is asked for. An assertion
        // is used because without the file the run below would fail for an unrelated reason.
        ASSERT_TRUE(picture.save(QString::fromStdString((drive.root() / name).string()), format))
            << "Qt's extra image formats (qt6-image-formats-plugins) are missing";
        const ProgramRun run = runVistrel(drive, {"convert", name, "pics/out.sys"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    // A text chunk is not needed to decode the picture, so the conversion has to succeed and the
    // warning must not reach standard error.
    drive.file(dir / "warned.png", pngWithBadTextChunk(picture));
    const ProgramRun run = runVistrel(drive, {"convert", "pics/warned.png", "pics/out.sys"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

// Wrong arguments give status 2 and the hint; a file that cannot be read or written gives status 1
// and no hint. In both cases standard output stays empty.
TEST_F(ConvertCommand, BadUsageAndFailuresWriteNothing) {
    // An output path that is already a folder, for the last case. It is also why the final listing
    // expects one name more than the fixture made.
    drive.folder(dir / "folder.sys");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string hint = "\nTry 'vistrel convert --help'.\n";
    // None of "a", "b" and "c" exists, yet the message is about their number, so the count is
    // checked before any file is opened. "40px" shows that the whole value must be a number, and
    // "pics/./photo.png" that the same file is recognised under another spelling.
    const std::vector<Case> cases = {
        {{"pics/photo.png"}, 2, "vistrel convert: give a picture and the screen file to write" + hint},
        {{"a", "b", "c"}, 2, "vistrel convert: too many files: give one picture and one screen file" + hint},
        {{"pics/photo.png", "pics/o.sys", "--fit", "red", "--fill"}, 2,
         "vistrel convert: give one of --fit and --fill, once" + hint},
        {{"pics/photo.png", "pics/o.sys", "--fit", "reddish"}, 2,
         "vistrel convert: 'reddish' is no colour; give a name such as navy, or #rrggbb" + hint},
        {{"pics/photo.png", "pics/o.sys", "--fit"}, 2, "vistrel convert: --fit needs a value" + hint},
        {{"pics/photo.png", "pics/o.sys", "--band", "0"}, 2,
         "vistrel convert: the band's height must be a number of rows from 1 to 400, not '0'" + hint},
        {{"pics/photo.png", "pics/o.sys", "--band=40px"}, 2,
         "vistrel convert: the band's height must be a number of rows from 1 to 400, not '40px'" + hint},
        {{"pics/photo.png", "pics/o.sys", "--dither"}, 2, "vistrel convert: unknown option '--dither'" + hint},
        {{"pics/photo.png", "pics/./photo.png"}, 2,
         "vistrel convert: IN and OUT are the same file; the picture is never changed" + hint},
        {{"pics/notes.txt", "pics/o.sys"}, 1, "vistrel convert: pics/notes.txt: not a picture vistrel can read\n"},
        {{"pics/none.png", "pics/o.sys"}, 1, "vistrel convert: pics/none.png: No such file or directory\n"},
        {{"pics/photo.png", "pics/missing/o.sys"}, 1,
         "vistrel convert: pics/missing/o.sys: No such file or directory\n"},
        {{"pics/photo.png", "pics/folder.sys"}, 1, "vistrel convert: pics/folder.sys: Is a directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runVistrel(drive, args);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // One look after all the cases is enough: an o.sys written by any of them would still be
    // there.
    std::vector<std::string> expected = initialFiles();
    expected.push_back("folder.sys");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(dir), expected);
}

}  // namespace
