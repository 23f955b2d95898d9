// vistrel startup-screen on a folder drive and on a disk image: Windows' own
// switch for its start-up screen told, turned off and on in MSDOS.SYS with
// every other byte and its attributes kept, told by status, and put back by
// undo byte for byte, as any change to what Windows shows.

#include <gtest/gtest.h>

#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;
using fs::fstest::paddedMsDosSys;

// Runs the built vistrel command against a drive C: whose MSDOS.SYS the test writes, then compares
// the command's text and the file's bytes and attributes with what is expected. SetUp makes the
// drive as a plain folder or as a disk image, and from then on the image pointer decides: the
// helpers that write and read the file branch on whether it is null, so the tests are written once
// for both. The runs within a test build on each other, so their order matters.
enum class Kind { Folder, Image };

// There is no Logo= line here, which counts as on; turning the screen off has to add the line and
// not just change a value.
const std::string kSettings = "BootMulti=1\r\nBootGUI=1\r\nWinVer=4.10.1998\r\n";
const std::string kOffLine = "Start-up screen: off (Logo=0 in c:\\MSDOS.SYS): Windows shows no start-up screen, "
                             "whatever is installed\n";

class StartupScreen : public ::testing::TestWithParam<Kind> {
protected:
    // Returning early for a folder leaves image null, which is what the helpers test later. A skip
    // in SetUp also keeps the test body from running, so no test meets a half-made image.
    void SetUp() override {
        drivesIni = "[Library]\nFolder=" + drive.library().string() + "\n[Mounts]\n";
        drive.folder(drive.lib("Originals"));
        if (GetParam() == Kind::Folder) {
            drivesIni += "C:\\=" + drive.drive().string() + "\n";
            return;
        }
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        image = std::make_unique<FatImage>(drive.root() / "win98.img", FatImage::Layout::Partitioned);
        image->put("/WINDOWS/WIN.COM", "win");
        drivesIni += "C:\\=image:" + image->file().string() + "\nZ:\\=/\n";
    }

    // MSDOS.SYS on drive C:, hidden, system and read-only as Windows keeps it.
    void putMsDosSys(const std::string& text) {
        // An image takes the attributes along with the text; for a folder they are set once the
        // file is there. The ASSERT at the end leaves only this helper, not the test that called
        // it.
        if (image) {
            image->put("/MSDOS.SYS", text, "+h +s +r");
            return;
        }
        const std::filesystem::path file = drive.drive() / "MSDOS.SYS";
        drive.file(file, text);
        fs::Attributes kept;
        kept.readOnly = kept.hidden = kept.system = true;
        ASSERT_TRUE(drive.fs().setAttributes("C:\\MSDOS.SYS", kept));
    }
    std::string msdosSys() const {
        return image ? image->read("/MSDOS.SYS") : TestDrive::read(drive.drive() / "MSDOS.SYS");
    }
    // "rhs" for a read-only, hidden, system file: the attributes as the drive holds them.
    std::string attributes() {
        if (image) {
            const std::string line = image->attributes("/MSDOS.SYS");
            // Only the text before "::" is searched, because the path after it has letters of its
            // own: the S in MSDOS.SYS would otherwise pass for the system flag.
            const std::string flags = line.substr(0, line.find("::"));
            std::string out;
            // The letters are looked up in a fixed order, so the result is "rhs" however the tool
            // arranges them, and matches what the folder branch builds.
            for (char flag : {'R', 'H', 'S'})
                if (flags.find(flag) != std::string::npos) out += char(std::tolower(flag));
            return out;
        }
        const auto a = drive.fs().attributes("C:\\MSDOS.SYS");
        return std::string(a && a->readOnly ? "r" : "") + (a && a->hidden ? "h" : "") + (a && a->system ? "s" : "");
    }
    ProgramRun vistrel(const std::vector<std::string>& args) {
        return runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, args);
    }
    // The lines status adds after its own.
    static std::string windowsLines(const ProgramRun& status) {
        const std::size_t at = status.out.find("Random sets at log-on: off\n");
        return at == std::string::npos ? "<none>" : status.out.substr(at + 27);
    }

    TestDrive drive;
    std::string drivesIni;
    // Null for a folder drive. Declared after drive, so it is destroyed before the folder that
    // holds its file.
    std::unique_ptr<FatImage> image;
};

// Goes through off, off again, undo, redo and on in one history, comparing the whole file after
// each step that changes it.
TEST_P(StartupScreen, OffAndOnChangeOnlyTheLogoLineAndUndoPutsTheFileBack) {
    const std::string before = paddedMsDosSys(kSettings);
    putMsDosSys(before);

    ProgramRun run = vistrel({"status"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(windowsLines(run), "Windows version: Windows 98 (WinVer=4.10.1998)\nStart-up screen: on\n");
    // Without a word after it the command only tells the state, so there is no line about undo.
    run = vistrel({"startup-screen"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Start-up screen: on\n");

    run = vistrel({"startup-screen", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kOffLine + "'vistrel undo' puts c:\\MSDOS.SYS back as it was.\n");
    // One line more inside [Options], before the padding; CR LF, the rest and the attributes as they were.
    EXPECT_EQ(msdosSys(), paddedMsDosSys(kSettings + "Logo=0\r\n"));
    EXPECT_EQ(attributes(), "rhs");
    // Only an image has a file system of its own to check; empty text is the expected result after
    // the write.
    if (image) {
        EXPECT_EQ(image->fsck(), "");
    }
    EXPECT_EQ(windowsLines(vistrel({"status"})), "Windows version: Windows 98 (WinVer=4.10.1998)\n" + kOffLine);

    // Asked again, it is so already: nothing is written, and nothing recorded.
    run = vistrel({"startup-screen", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "The start-up screen is off already; nothing was changed.\n" + kOffLine);
    run = vistrel({"history"});
    // The find gives the first occurrence, so 21 fixes the column at which the command stands in
    // the first line.
    EXPECT_EQ(run.out.find("vistrel startup-screen"), 21u) << run.out;
    EXPECT_NE(run.out.find("Start-up screen turned off\n"), std::string::npos) << run.out;
    // The first line feed is also the last character, so the history is a single line: the second
    // off left no entry.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one change recorded";

    run = vistrel({"undo"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("c:\\MSDOS.SYS: put back\n"), std::string::npos) << run.out;
    EXPECT_EQ(msdosSys(), before);
    EXPECT_EQ(attributes(), "rhs");
    EXPECT_EQ(vistrel({"startup-screen"}).out, "Start-up screen: on\n");

    // Redo brings Logo=0 back, so that turning on has a line to change. Straight after undo the
    // screen would be on already.
    run = vistrel({"redo"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(msdosSys(), paddedMsDosSys(kSettings + "Logo=0\r\n"));

    // On again: the same line, its value 1, and the file keeps its size.
    run = vistrel({"startup-screen", "on"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Start-up screen: on\n'vistrel undo' puts c:\\MSDOS.SYS back as it was.\n");
    EXPECT_EQ(msdosSys(), paddedMsDosSys(kSettings + "Logo=1\r\n"));
    EXPECT_EQ(attributes(), "rhs");
    if (image) {
        EXPECT_EQ(image->fsck(), "");
    }
}

// Refusals end with status 1 and bad usage with 2, and neither may leave a trace in the file or
// the history.
TEST_P(StartupScreen, ADriveWithoutTheSwitchIsRefusedAndBadUsageChangesNothing) {
    struct Case {
        const char* what;
        std::string msdosSys;  // "" for none
    };
    const std::string refusal = "vistrel startup-screen: Drive C: holds no MSDOS.SYS of Windows 95, 98 or ME, whose "
                                "Logo= setting turns the start-up screen on or off.\n";
    // The case without a file must come first, since the file put for the second stays on the
    // drive. The length 8 covers three bytes and the five letters of MSDOS.
    for (const Case& c : std::vector<Case>{{"no MSDOS.SYS", ""}, {"DOS's own kernel", std::string("\xeb\x3c\x90MSDOS", 8)}}) {
        SCOPED_TRACE(c.what);
        if (!c.msdosSys.empty()) putMsDosSys(c.msdosSys);
        // The empty string stands for no argument at all: telling the state is refused in the same
        // words as changing it.
        for (const char* asked : {"off", ""}) {
            std::vector<std::string> args = {"startup-screen"};
            if (*asked) args.push_back(asked);
            const ProgramRun run = vistrel(args);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, refusal);
        }
        EXPECT_EQ(windowsLines(vistrel({"status"})), "");
        if (!c.msdosSys.empty()) {
            EXPECT_EQ(msdosSys(), c.msdosSys);
        }
    }

    // The drive still holds the file that got status 1 above, so a 2 here shows that the word is
    // judged before the drive is.
    const ProgramRun run = vistrel({"startup-screen", "sideways"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vistrel startup-screen: 'sideways' is not on or off\nTry 'vistrel startup-screen --help'.\n");
    EXPECT_EQ(vistrel({"startup-screen", "on", "off"}).status, 2);
    // Asked last, so it covers the refused runs as well as the two with bad usage.
    EXPECT_EQ(vistrel({"history"}).out, "No install has been recorded for this library and drive yet.\n");
}

// Each test runs once per kind, and the names end in Folder or Image where they would otherwise
// end in 0 or 1.
INSTANTIATE_TEST_SUITE_P(Drives, StartupScreen, ::testing::Values(Kind::Folder, Kind::Image),
                         [](const auto& info) { return info.param == Kind::Folder ? "Folder" : "Image"; });

}  // namespace
}  // namespace vistrel::testing
