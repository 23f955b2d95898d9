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

// Fixture for a window whose drive C: is a partitioned disk image, while Z: and the library stay
// on the host. Tests put screens on the image first, then call startOnImage, and check the result
// with onImage, which reads the image directly and not through the program's own FileSystem.
class ImageDriveTest : public MainWindowTest {
protected:
    // GTEST_SKIP returns from here before image and imageFs exist, and gtest then leaves the test
    // body out, so no test meets the null pointers.
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        image = std::make_unique<FatImage>(drive.root() / "win95.img", FatImage::Layout::Partitioned);
        fs::MountTable table;
        table.mounts.push_back({"C:\\", image->file(), true, 0});
        table.mounts.push_back({"Z:\\", "/"});
        // The StartUp folder lies below C: by its path but gets a host folder of its own, apart
        // from the image.
        table.mounts.push_back({"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", drive.root() / "startup"});
        imageFs = std::make_unique<fs::FileSystem>(table);
    }

    // Each call builds new dialogs, values and window over the same imageFs, so a second start in
    // one test finds the image as the first one left it.
    frmVistrel& startOnImage() {
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        window = std::make_unique<frmVistrel>(*values, *imageFs, *dialogs);
        // Set before Form_Load, so that the start already works with the test's own autostart
        // folder.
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
            int seed = bytes == "<failed>" ? 0 : -1;
            // The seed found is not tied to the path: the bytes of 402 under /logo.sys give 402 in
            // first place, so swapped screens fail the comparison instead of passing as installed.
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
    // One hidden, one system and one plain screen, with seeds 400 to 402 so that each can be told
    // from the others and from Set A's 100 to 102.
    image->put("/logo.sys", TestDrive::screenBytes(400), "+h");
    image->put("/WINDOWS/logow.sys", TestDrive::screenBytes(401), "+s");
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402));
    makeSet("Set A", {0, 1, 2});

    startOnImage();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 0, 402})) << "a system screen is not shown";
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logo.sys")), TestDrive::screenBytes(400));
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logow.sys")), TestDrive::screenBytes(401)) << "a system screen is saved";
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logos.sys")), TestDrive::screenBytes(402));
    EXPECT_EQ(image->attributes("/logo.sys").find('H'), std::string::npos) << "the hidden screen was made plain";
    EXPECT_NE(image->attributes("/WINDOWS/logow.sys").find('S'), std::string::npos) << "the system screen is left";

    // Saved, the system screen is replaced like any other.
    click("Set A\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(onImage(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(installedPreviews(), (std::vector<int>{100, 101, 102}));

    // Restore originals puts them back with the attributes they had.
    window->cmdRestore_Click();
    EXPECT_EQ(onImage(), (std::vector<int>{400, 401, 402}));
    // The start had cleared this attribute on the image, so its return shows that it was
    // remembered from before the capture.
    EXPECT_NE(image->attributes("/logo.sys").find('H'), std::string::npos);
    EXPECT_NE(image->attributes("/WINDOWS/logow.sys").find('S'), std::string::npos);
    EXPECT_EQ(image->names().find(".tmp"), std::string::npos);

    // The Randomizer installs all three, the system screen among them.
    const ProgramRun run =
        runProgram(drive, VISTREL_RANDOMIZER, drive.library(),
                   "[Mounts]\nC:\\=image:" + image->file().string() + "\nZ:\\=/\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Restore had put 400 to 402 back, so finding 100 to 102 here shows that this separate process
    // did the install.
    EXPECT_EQ(onImage(), (std::vector<int>{100, 101, 102}));
}

TEST_F(ImageDriveTest, ARefusedImageStopsTheRandomizerAndTheWindowWithItsReason) {
    const std::filesystem::path qcow = drive.root() / "win95.img";
    // The temporary stream closes at the end of the statement, so all 4096 bytes are on disk
    // before the Randomizer opens the file.
    std::ofstream(qcow, std::ios::binary) << std::string(4096, '\0');
    makeSet("Set A", {0, 1, 2});
    const ProgramRun run =
        runProgram(drive, VISTREL_RANDOMIZER, drive.library(), "[Mounts]\nC:\\=image:" + qcow.string() + "\nZ:\\=/\n");
    // Both programs must give this same reason, each within its own sentence.
    const std::string why = "it holds neither a partition table nor a FAT file system";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: use disk image " + qcow.string() + ": " + why + ", so nothing was installed.\n");

    // logo says the same in a message box at start and opens no window.
    fs::MountTable table;
    table.mounts.push_back({"C:\\", qcow, true, 0});
    table.mounts.push_back({"Z:\\", "/"});
    // Construction over the unusable image is expected to go through; the refusal shows when
    // drivesAreUsable asks.
    const fs::FileSystem refused(table);
    const std::filesystem::path ini = drive.root() / "config" / "vistrel" / "drives.ini";
    ScriptedDialogs told;
    EXPECT_FALSE(drivesAreUsable(refused, told, ini));
    // An assertion that ends the test, because messages[0] is read next and must exist.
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

// Compares the whole image byte for byte around a start, so even a rewritten directory entry would
// show. The archive bit is cleared on all three screens first, since a start clears it where it is
// set and that is a write.
TEST_F(ImageDriveTest, StartingOnPlainScreensWritesNothing) {
    image->put("/logo.sys", TestDrive::screenBytes(400), "-a");
    image->put("/WINDOWS/logow.sys", TestDrive::screenBytes(401), "-a");
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402), "-a");
    makeOriginals();
    // Read after the last put, which itself writes to the image.
    const std::string before = fileBytes(image->file());
    startOnImage();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both images on a failure.
    EXPECT_TRUE(fileBytes(image->file()) == before) << "a start on plain screens wrote to the image";
    image->put("/WINDOWS/logos.sys", TestDrive::screenBytes(402), "+a");
    startOnImage();
    EXPECT_EQ(image->attributes("/WINDOWS/logos.sys").find('A'), std::string::npos) << "the archive bit was left";
    // Clearing the bit changed the image, so the next start needs this new reference; the earlier
    // bytes no longer match.
    const std::string cleared = fileBytes(image->file());
    startOnImage();
    EXPECT_TRUE(fileBytes(image->file()) == cleared) << "second start wrote";
}

}  // namespace
}  // namespace vistrel::testing
