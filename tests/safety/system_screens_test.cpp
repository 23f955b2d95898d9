// Installed screens that Windows or a tool left hidden or system, on a folder
// drive and on a disk image: every program saves them into the Originals
// with their attributes before anything replaces them, then replaces them
// like any other, and Restore originals gives them back as they were.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

// Folder is a C: drive kept as a host directory, Image one inside a partitioned FAT disk image.
// Each test below runs once for each.
enum class Kind { Folder, Image };

const char* const kInstalled[] = {"/LOGO.SYS", "/WINDOWS/logow.sys", "/WINDOWS/LOGOS.SYS"};

class SystemScreens : public MainWindowTest, public ::testing::WithParamInterface<Kind> {
protected:
    // Describes the same drives twice: as ini text for programs started as processes, and as a
    // mount table for the window, which runs in this one. A change to one needs the same change to
    // the other.
    void SetUp() override {
        drivesIni = "[Library]\nFolder=" + drive.library().string() + "\n[Mounts]\n";
        if (GetParam() == Kind::Folder) {
            drivesIni += "C:\\=" + drive.drive().string() + "\n";
        } else {
            if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
            image = std::make_unique<FatImage>(drive.root() / "win95.img", FatImage::Layout::Partitioned);
            // The library stays on the host and not in the image, so the host's root is mounted as
            // Z: to give the sets a Windows path.
            drivesIni += "C:\\=image:" + image->file().string() + "\nZ:\\=/\n";
            fs::MountTable table;
            table.mounts.push_back({"C:\\", image->file(), true, 0});
            table.mounts.push_back({"Z:\\", "/"});
            imageFs = std::make_unique<fs::FileSystem>(table);
        }
        // Must follow the making of imageFs, since driveFs() falls back to the folder drive
        // without it. The path starts with C: for a folder and with Z: for an image, and the
        // expected messages are built from it.
        sun = driveFs().windowsPath(drive.lib("Sun"));
        makeSet("Sun", {0, 1, 2});
        // LOGO.SYS hidden and system, logow.sys plain, LOGOS.SYS hidden.
        put(0, TestDrive::screenBytes(400), true, true);
        put(1, TestDrive::screenBytes(401), false, false);
        put(2, TestDrive::screenBytes(402), true, false);
    }

    void put(int slot, const std::string& bytes, bool hidden, bool system) {
        if (image) {
            // The flags become "+h +s", "+h " or nothing, so a plain screen is passed an empty
            // string.
            image->put(kInstalled[slot], bytes, std::string(hidden ? "+h " : "") + (system ? "+s" : ""));
            return;
        }
        const std::filesystem::path file = drive.drive() / std::string(kInstalled[slot]).substr(1);
        drive.file(file, bytes);
        if (hidden || system) drive.hide(file, system);
    }

    // The seed of each installed screen (400 + slot for the ones put there,
    // 100 + slot for Sun's), 0 when missing; -1 for a system file.
    std::vector<int> installedNow() {
        std::vector<int> seeds;
        for (int slot = 0; slot < 3; ++slot) {
            const std::string bytes = image ? image->read(kInstalled[slot])
                                            : TestDrive::read(drive.drive() / std::string(kInstalled[slot]).substr(1));
            int seed = 0;
            for (int base : {100, 300, 400})
                if (bytes == TestDrive::screenBytes(base + slot)) seed = base + slot;
            // A system file's seed is negated, so -400 reads as "still the first screen put there,
            // and still a system file". Bytes that match no known seed give 0, the same as a
            // missing file, with or without the flag.
            seeds.push_back(systemFile(slot) ? -seed : seed);
        }
        return seeds;
    }

    bool systemFile(int slot) {
        if (image) {
            // "  A  SH      ::/LOGO.SYS": the flags come before the name.
            const std::string line = image->attributes(kInstalled[slot]);
            // Only the part before "::" is searched, since the S in LOGO.SYS itself would
            // otherwise make every screen look like a system file.
            return line.substr(0, line.find("::")).find('S') != std::string::npos;
        }
        std::string path = std::string("C:") + kInstalled[slot];
        std::replace(path.begin(), path.end(), '/', '\\');
        const auto attributes = drive.fs().attributes(path);
        return attributes && attributes->system;
    }

    // The seed of each screen the Originals saved, 0 when missing.
    std::vector<int> originals() const {
        std::vector<int> seeds;
        const char* const names[] = {"logo.sys", "logow.sys", "logos.sys"};
        for (int slot = 0; slot < 3; ++slot) {
            const std::string bytes = TestDrive::read(drive.lib("Originals") / names[slot]);
            // Three results: the seed for a true copy, 0 for no file, and -1 for a file with other
            // bytes, so a damaged save is not mistaken for one never made.
            seeds.push_back(bytes == TestDrive::screenBytes(400 + slot) ? 400 + slot : bytes == "<missing>" ? 0 : -1);
        }
        return seeds;
    }

    ProgramRun run(const char* program, const std::vector<std::string>& args = {}) {
        return runProgram(drive, program, drive.library(), drivesIni, args);
    }

    // The file system that sees the C: drive under test: the image's when there is one, else the
    // folder drive's.
    fs::FileSystem& driveFs() { return imageFs ? *imageFs : drive.fs(); }

    std::string drivesIni;
    std::string sun;  // the set's folder as a Windows path
    std::unique_ptr<FatImage> image;
    std::unique_ptr<fs::FileSystem> imageFs;
};

TEST_P(SystemScreens, TheCommandLineSavesEveryScreenWithItsAttributesAndRestoresThem) {
    ProgramRun done = run(VISTREL_CLI, {"install", "Sun"});
    EXPECT_EQ(done.status, 0) << done.err;
    // The set named as the user knows it: on C:, or by its Linux path.
    const std::string from = image ? drive.lib("Sun").string() + "/" : sun + "\\";
    EXPECT_EQ(done.out, "c:\\logo.sys: installed from " + from + "logo.sys\n"
                        "C:\\WINDOWS\\logow.sys: installed from " + from + "logow.sys\n"
                        "C:\\WINDOWS\\logos.sys: installed from " + from + "logos.sys\n");
    EXPECT_EQ(done.err, "vistrel install: Your current screen settings were saved as your original set.\n");
    EXPECT_EQ(originals(), (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(installedNow(), (std::vector<int>{100, 101, 102}));

    done = run(VISTREL_CLI, {"restore"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "");
    EXPECT_EQ(installedNow(), (std::vector<int>{-400, 401, 402})) << "the system screen is back as it was";
}

TEST_P(SystemScreens, LogoSavesTheSystemScreenAndThenReplacesItLikeAnyOther) {
    dialogs = std::make_unique<ScriptedDialogs>();
    window = std::make_unique<frmVistrel>(*values, driveFs(), *dialogs);
    window->logonSetup = {drive.root() / "autostart", VISTREL_LOGON};
    window->Form_Load();
    window->Form_Activate();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{0, 401, 402})) << "a system screen is not shown";
    EXPECT_EQ(originals(), (std::vector<int>{400, 401, 402}));

    click("Sun\\");
    dialogs->messages.clear();
    window->cmdSetCur_Click();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(installedNow(), (std::vector<int>{100, 101, 102}));

    window->cmdRestore_Click();
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages[0].text.toStdString();
    EXPECT_EQ(installedNow(), (std::vector<int>{-400, 401, 402}));
}

// Originals that an earlier version saved without the system screen.
TEST_P(SystemScreens, TheRandomizerSavesASystemScreenTheOriginalsLackBeforeReplacingIt) {
    drive.file(drive.lib("Originals/logow.sys"), TestDrive::screenBytes(401));
    drive.file(drive.lib("Originals/logos.sys"), TestDrive::screenBytes(402));
    ProgramRun done = run(VISTREL_RANDOMIZER);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "Randomizer: The system screen C:\\logo.sys was saved into your Originals before anything "
                        "replaced it.\n");
    EXPECT_EQ(originals(), (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(installedNow(), (std::vector<int>{100, 101, 102}));
}

// The lambda turns the parameter into the end of the test's name, Folder or Image, in place of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Drives, SystemScreens, ::testing::Values(Kind::Folder, Kind::Image),
                         [](const auto& info) { return info.param == Kind::Folder ? "Folder" : "Image"; });

}  // namespace
}  // namespace vistrel::testing
