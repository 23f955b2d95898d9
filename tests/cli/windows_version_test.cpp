// Windows 95, 98, 98 SE and ME told apart on disks made here: vistrel drive
// --find names the version each one's MSDOS.SYS gives (WinVer=), else the
// one its Windows folder tells, and says where the start-up screen is
// turned off; --json holds the same, and vistrel drive C: tells it too.

#include <gtest/gtest.h>

#include <map>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;
using fs::fstest::paddedMsDosSys;
namespace stdfs = std::filesystem;

class WindowsVersion : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        home = drive.root() / "home";
        stdfs::create_directories(home / "vms");
    }

    // A bare FAT volume in ~/vms holding Windows with the [Options] given,
    // and the folders of its Windows folder given.
    void disk(const std::string& name, const std::string& options, const std::vector<std::string>& folders = {}) {
        FatImage image(home / "vms" / name, FatImage::Layout::Bare);
        image.put("/MSDOS.SYS", paddedMsDosSys(options), "+h +s +r");
        image.put("/WINDOWS/WIN.COM", "win");
        for (const std::string& folder : folders) image.folders("/WINDOWS/" + folder);
    }

    ProgramRun vistrel(std::vector<std::string> args) {
        args.insert(args.begin(), VISTREL_CLI);
        return runCommand(args, drive.library(),
                          {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                           "XDG_DATA_HOME=" + (home / ".local/share").string(), "PATH=/usr/bin:/bin"});
    }

    TestDrive drive;
    stdfs::path home;
};

TEST_F(WindowsVersion, FindNamesEachVersionFromWhatTheDiskHolds) {
    struct Case {
        const char* file;
        std::string options;
        std::vector<std::string> folders;
        std::string told;  // what the line adds after the screens installed
    };
    const std::string off = ", start-up screen turned off (Logo=0 in MSDOS.SYS)";
    const std::vector<Case> cases = {
        {"win95.img", "BootGUI=1\r\n", {"SYSTEM"}, ", version: Windows 95 (by its files)"},
        {"osr2.img", "WinVer=4.00.1111\r\n", {}, ", version: Windows 95 OSR2 (WinVer=4.00.1111)"},
        {"win98.img", "BootGUI=1\r\nWinVer=4.10.1998\r\nLogo=0\r\n", {}, ", version: Windows 98 (WinVer=4.10.1998)" + off},
        {"win98se.img", "WinVer=4.10.2222\r\nLogo=1\r\n", {}, ", version: Windows 98 SE (WinVer=4.10.2222)"},
        {"winme.img", "WinVer=4.90.3000\r\n", {"SYSTEM/RESTORE"}, ", version: Windows ME (WinVer=4.90.3000)"},
        {"future.img", "WinVer=5.00.2195\r\n", {}, ", version: unknown (WinVer=5.00.2195)"},
        {"me-files.img", "Logo=0\r\n", {"SYSTEM/RESTORE", "SYSTEM32/DRIVERS"}, ", version: Windows ME (by its files)" + off},
        {"98-files.img", "", {"SYSTEM", "SYSTEM32/DRIVERS"}, ", version: Windows 98 or 98 SE (by its files)"},
    };
    for (const Case& c : cases) disk(c.file, c.options, c.folders);

    const ProgramRun run = vistrel({"drive", "--find"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> lines;
    for (std::size_t pos = 0; pos < run.out.size();) {
        const std::size_t end = run.out.find('\n', pos);
        const std::string line = run.out.substr(pos, end - pos);
        lines[line.substr(0, line.find(':'))] = line;
        pos = end + 1;
    }
    for (const Case& c : cases) {
        const std::string path = (home / "vms" / c.file).string();
        EXPECT_EQ(lines[path], path + ": raw disk image, 16 MiB; Windows in C:\\WINDOWS (as MSDOS.SYS names it), screens "
                                      "installed: none" + c.told + "; seen in: home folder");
    }

    // The same in --json, a key each beside the others.
    const ProgramRun json = vistrel({"drive", "--find", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const struct {
        const char* file;
        const char* keys;
    } keys[] = {
        {"win98.img", "\"windowsVersion\": {\"name\": \"Windows 98\", \"winVer\": \"4.10.1998\"}, \"startupScreen\": \"off\""},
        {"future.img", "\"windowsVersion\": {\"name\": null, \"winVer\": \"5.00.2195\"}, \"startupScreen\": \"on\""},
        {"98-files.img", "\"windowsVersion\": {\"name\": \"Windows 98 or 98 SE\", \"winVer\": null}, \"startupScreen\": \"on\""},
    };
    for (const auto& k : keys) {
        const std::size_t at = json.out.find((home / "vms" / k.file).string() + "\"");
        ASSERT_NE(at, std::string::npos) << k.file;
        const std::size_t end = json.out.find('\n', at);
        EXPECT_NE(json.out.substr(at, end - at).find(std::string("\"problem\": null, ") + k.keys + "}]"), std::string::npos)
            << json.out.substr(at, end - at);
    }

    // Chosen as drive C:, the disk is told in the same words.
    const ProgramRun chose = vistrel({"drive", "C:", (home / "vms" / "win98.img").string()});
    EXPECT_EQ(chose.status, 0) << chose.err;
    EXPECT_NE(chose.out.find("Screens installed: none.\nWindows version: Windows 98 (WinVer=4.10.1998).\nThe start-up "
                             "screen is turned off (Logo=0 in MSDOS.SYS): Windows shows no logo.sys, whatever is "
                             "installed; 'vistrel startup-screen on' turns it on.\n"),
              std::string::npos)
        << chose.out;
}

}  // namespace
}  // namespace vistrel::testing
