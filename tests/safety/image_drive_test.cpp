// The program and the Randomizer with drive C: on a virtual machine's disk
// image: first-start capture of a hidden and a system screen, Set as Current,
// Restore originals and a Randomizer run, all through mtools; the library
// stays a host folder.

#include <gtest/gtest.h>

#include "mainwindow/LibraryCheck.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

// Keeps the library on the host under drive.root() while C: lives inside a FAT image there, so a
// test checks results in two places: TestDrive::read for library files and image->read for
// installed screens.
class ImageDriveTest : public MainWindowTest {
protected:
    // A skip returns before image exists, and GoogleTest then leaves out the test body, so no test
    // meets a null image.
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        image = std::make_unique<FatImage>(drive.root() / "win95.img", FatImage::Layout::Partitioned);
        fs::MountTable table;
        // C: names the image file itself, while Z: maps the host's root and the StartUp folder
        // nested below C: is mapped to a host folder.
        table.mounts.push_back({"C:\\", image->file(), true, 0});
        table.mounts.push_back({"Z:\\", "/"});
        table.mounts.push_back({"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", drive.root() / "startup"});
        imageFs = std::make_unique<fs::FileSystem>(table);
    }

    // Each call makes new dialogs, values and a new window over the same imageFs, so a second call
    // acts as a restart that finds whatever the earlier one left on the image.
    frmVistrel& startOnImage() {
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        window = std::make_unique<frmVistrel>(*values, *imageFs, *dialogs);
        window->logonSetup = {drive.root() / "autostart", VISTREL_LOGON};
        window->Form_Load();
        window->Form_Activate();
        return *window;
    }

    // The seed of each installed screen on the image: 0 when missing, -1 another file.
    std::vector<int> onImage() const {
        std::vector<int> seeds;
        for (const char* path : {"/logo.sys", "/WINDOWS/logow.sys", "/WINDOWS/logos.sys"}) {
            const std::string bytes = image->read(path);
            // "<failed>" is what read gives for a file it cannot fetch. Any other content starts
            // as -1 and keeps that value unless one of the nine known screens matches.
            int seed = bytes == "<failed>" ? 0 : -1;
            // Set A has seeds from 100, makeOriginals from 300 and the screens first put on the
            // image from 400. All slots are tried for each path, so screen 402 found in logo.sys
            // reports 402 and not -1.
            for (int base : {100, 300, 400})
                for (int slot = 0; slot < 3; ++slot)
                    if (bytes == TestDrive::screenBytes(base + slot)) seed = base + slot;
            seeds.push_back(seed);
        }
        return seeds;
    }

    std::unique_ptr<FatImage> image;
    std::unique_ptr<fs::FileSystem> imageFs;
};

TEST_F(ImageDriveTest, TheProgramAndTheRandomizerWorkWithCOnAnImage) {
    image->put("/logo.sys", TestDrive::screenBytes(400), "+h");
    image->put("/WINDOWS/logow.sys", TestDrive::screenBytes(401), "+s");
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402));
    makeSet("Set A", {0, 1, 2});

    startOnImage();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 0, 402})) << "a system screen is not shown";
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logo.sys")), TestDrive::screenBytes(400));
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logow.sys")), "<missing>") << "a system screen is not copied";
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logos.sys")), TestDrive::screenBytes(402));
    EXPECT_EQ(image->attributes("/logo.sys").find('H'), std::string::npos) << "the hidden screen was made plain";
    EXPECT_NE(image->attributes("/WINDOWS/logow.sys").find('S'), std::string::npos) << "the system screen is left";

    click("Set A\\");
    window->cmdSetCur_Click();
    // Only slots 0 and 2 are compared here, because slot 1 is the system screen, whose bytes are
    // checked at the end of the test.
    const std::vector<int> afterSet = onImage();
    EXPECT_EQ(afterSet[0], 100);
    EXPECT_EQ(afterSet[2], 102);
    EXPECT_EQ(installedPreviews()[0], 100);

    // The install has overwritten 400 and 402 on the image, so they can only come back from the
    // copies captured at the first start.
    window->cmdRestore_Click();
    const std::vector<int> restored = onImage();
    EXPECT_EQ(restored[0], 400);
    EXPECT_EQ(restored[2], 402);
    EXPECT_EQ(image->names().find(".tmp"), std::string::npos);

    // The Randomizer installs the start-up screen, then stops at the system
    // screen that the Originals hold no copy of.
    const ProgramRun run =
        runProgram(drive, VISTREL_RANDOMIZER, drive.library(),
                   "[Mounts]\nC:\\=image:" + image->file().string() + "\nZ:\\=/\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: C:\\WINDOWS\\logow.sys is a system file, and your Originals set holds no copy of "
                       "it; it was left as it is.\n");
    // 100 is Set A's screen; 400 is the Originals' copy and also what the restore left there. A
    // missing file (0) or unknown bytes (-1) fail.
    const int logo = onImage()[0];
    EXPECT_TRUE(logo == 100 || logo == 400) << logo;
    EXPECT_EQ(image->read("/WINDOWS/logow.sys"), TestDrive::screenBytes(401));
}

TEST_F(ImageDriveTest, ARefusedImageStopsTheRandomizerAndTheWindowWithItsReason) {
    const std::filesystem::path qcow = drive.root() / "win95.img";
    // This is the path SetUp built its image at, so opening it truncates that image to 4096 zero
    // bytes. The temporary stream closes at the end of the statement, before the Randomizer reads
    // the file.
    std::ofstream(qcow, std::ios::binary) << std::string(4096, '\0');
    makeSet("Set A", {0, 1, 2});
    const ProgramRun run =
        runProgram(drive, VISTREL_RANDOMIZER, drive.library(), "[Mounts]\nC:\\=image:" + qcow.string() + "\nZ:\\=/\n");
    // Shared by both expectations, so the Randomizer and the window must give the same reason word
    // for word.
    const std::string why = "it holds neither a partition table nor a FAT file system";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: use disk image " + qcow.string() + ": " + why + "; nothing was installed\n");

    // logo says the same in a message box at start and opens no window.
    fs::MountTable table;
    table.mounts.push_back({"C:\\", qcow, true, 0});
    table.mounts.push_back({"Z:\\", "/"});
    // Building the FileSystem is not where the refusal shows; drivesAreUsable reports it.
    const fs::FileSystem refused(table);
    const std::filesystem::path ini = drive.root() / "config" / "vistrel" / "drives.ini";
    ScriptedDialogs told;
    EXPECT_FALSE(drivesAreUsable(refused, told, ini));
    // ASSERT rather than EXPECT, since the next lines index messages[0].
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].title, "Vistrel");
    EXPECT_EQ(told.messages[0].text.toStdString(),
              "Vistrel cannot use the disk image " + qcow.string() + " that " + ini.string() + " maps as a drive: " +
                  why + ".");
}

}  // namespace
}  // namespace vistrel::testing

namespace vistrel::testing {
namespace {

std::string fileBytes(const std::filesystem::path& file) { return TestDrive::read(file); }

TEST_F(ImageDriveTest, StartingOnPlainScreensWritesNothing) {
    // The archive bit is cleared because a start clears it itself, which would count as a write.
    image->put("/logo.sys", TestDrive::screenBytes(400), "-a");
    image->put("/WINDOWS/logow.sys", TestDrive::screenBytes(401), "-a");
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402), "-a");
    // With an Originals set already in the library, the start has no first capture to make.
    makeOriginals();
    const std::string before = fileBytes(image->file());
    startOnImage();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));
    // Compares the whole image, directory entries included. EXPECT_TRUE keeps a failure from
    // printing all of its bytes.
    EXPECT_TRUE(fileBytes(image->file()) == before) << "a start on plain screens wrote to the image";
    // Now one screen has the archive bit, so the next start must write once to clear it; the start
    // after that must leave the image byte for byte the same.
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402), "+a");
    startOnImage();
    EXPECT_EQ(image->attributes("/WINDOWS/logos.sys").find('A'), std::string::npos) << "the archive bit was left";
    const std::string cleared = fileBytes(image->file());
    startOnImage();
    EXPECT_TRUE(fileBytes(image->file()) == cleared) << "second start wrote";
}

}  // namespace
}  // namespace vistrel::testing
