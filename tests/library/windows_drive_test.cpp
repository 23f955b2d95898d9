// Whether drive C: is one whose screens Windows shows, as an install asks
// before it writes anything: Windows 95, 98 and ME drives and a stand-in
// folder are, DOS alone, Windows 3.x, a Windows folder elsewhere than
// MSDOS.SYS names and a missing one are not, each said in words.

#include <gtest/gtest.h>

#include "library/WindowsDrive.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/Win95Disk.h"

using namespace vistrel;
using vistrel::testing::TestDrive;
using vistrel::testing::testDriveValues;

namespace {

// Each case builds a small drive C: from a few files and asks notAScreenDrive whether Windows
// would show screens from it. No answer means yes; otherwise the reason is compared word for word,
// as it is meant for the user. The last test maps C: to an image that does not exist and looks for
// the path and the system's error in the reason.
TEST(WindowsDrive, TellsWhyADriveShowsNoScreens) {
    // Stands for an MSDOS.SYS that is not a settings text. A file of that name alone must not make
    // the drive count as Windows 95 or later.
    const std::string dosKernel(40000, '\xe9');
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // C:-relative host paths and their content
        bool windowsFolder;                                      // C:\WINDOWS is there
        std::string winDir = "C:\\WINDOWS\\";                    // values.WinDir
        // Empty when the drive shows the screens.
        std::optional<std::string> reason;
    };
    // Some cases settle which reason wins. MS-DOS without a Windows folder is reported as DOS, not
    // as a missing folder, and PC DOS stays DOS even with an empty C:\WINDOWS. WIN.COM in C:\WIN31
    // is found although the values name C:\WINDOWS, while in C:\WIN98 it does not mean Windows
    // 3.x, because MSDOS.SYS names that folder.
    const std::vector<Case> cases = {
        {"Vistrel's own stand-in", {}, true, "C:\\WINDOWS\\", std::nullopt},
        {"Windows 95", {{"MSDOS.SYS", fs::fstest::msdosSys("C:\\WINDOWS")}, {"IO.SYS", "io"}}, true, "C:\\WINDOWS\\",
         std::nullopt},
        {"Windows 95 in another spelling", {{"msdos.sys", fs::fstest::msdosSys("c:\\windows")}}, true, "C:\\WINDOWS\\",
         std::nullopt},
        {"Windows 98 in C:\\WIN98", {{"MSDOS.SYS", fs::fstest::msdosSys("C:\\WIN98")}, {"WIN98/WIN.COM", "win"}}, false,
         "C:\\WIN98\\", std::nullopt},
        {"no Windows folder", {}, false, "C:\\WINDOWS\\", "the Windows folder C:\\WINDOWS is not there"},
        {"MS-DOS", {{"IO.SYS", "io"}, {"MSDOS.SYS", dosKernel}, {"COMMAND.COM", "command"}}, false, "C:\\WINDOWS\\",
         "drive C: holds DOS without Windows 95, 98 or ME, which shows none of these screens"},
        {"PC DOS", {{"IBMBIO.COM", "io"}, {"IBMDOS.COM", "dos"}}, true, "C:\\WINDOWS\\",
         "drive C: holds DOS without Windows 95, 98 or ME, which shows none of these screens"},
        {"Windows 3.1", {{"IO.SYS", "io"}, {"MSDOS.SYS", dosKernel}, {"WINDOWS/WIN.COM", "win"}}, true, "C:\\WINDOWS\\",
         "drive C: holds Windows 3.x (WIN.COM in C:\\WINDOWS, no MSDOS.SYS of Windows 95, 98 or ME), which shows none "
         "of these screens"},
        {"Windows 3.1 in C:\\WIN31", {{"WIN31/WIN.COM", "win"}}, true, "C:\\WINDOWS\\",
         "drive C: holds Windows 3.x (WIN.COM in C:\\WIN31, no MSDOS.SYS of Windows 95, 98 or ME), which shows none "
         "of these screens"},
        {"Windows on D: while C:\\WINDOWS is used", {{"MSDOS.SYS", fs::fstest::msdosSys("D:\\WINDOWS")}}, true,
         "C:\\WINDOWS\\",
         "Windows reads its screens from D:\\WINDOWS, as MSDOS.SYS names it, not from C:\\WINDOWS; choose drive C: "
         "again (Windows Drive, or vistrel drive C:)"},
    };
    for (const Case& c : cases) {
        TestDrive drive;
        // TestDrive comes with a WINDOWS folder, so it has to be taken away. This is done before
        // the files are written, as a case may put files into a folder of that name.
        if (!c.windowsFolder) std::filesystem::remove_all(drive.drive() / "WINDOWS");
        for (const auto& [path, content] : c.files) drive.file(drive.drive() / path, content);
        ProgramValues values = testDriveValues();
        values.WinDir = c.winDir;
        EXPECT_EQ(notAScreenDrive(drive.fs(), values), c.reason) << c.what;
    }
}

TEST(WindowsDrive, ADriveThatCannotBeReadSaysWhy) {
    TestDrive drive;
    fs::MountTable table;
    // The image is not there, so the failure comes from reading the drive and not from what it
    // holds.
    table.mounts.push_back({"C:\\", drive.root() / "gone.img", true, 0});
    const fs::FileSystem fs(table);
    const auto reason = notAScreenDrive(fs, testDriveValues());
    // The reason is looked into below, so the test must stop here if there is none.
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find((drive.root() / "gone.img").string()), std::string::npos) << *reason;
    EXPECT_NE(reason->find("No such file or directory"), std::string::npos) << *reason;
}

}  // namespace
