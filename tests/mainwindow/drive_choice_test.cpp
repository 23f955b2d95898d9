// Windows Drive in the main window: the item's place, and the window working
// on the chosen drive at once (its installed screens below, installs into it).

#include "dialogs/frmDrive.h"
#include "library/state/StateFolder.h"
#include "finder/DiskProbe.h"
#include "tests/platform/Win95Disk.h"
#include "tests/fixtures/DiskPlaces.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class DriveChoice : public MainWindowTest {
protected:
    DriveChoice() : disks(drive.root()) {}

    void startOnDisks() {
        start();
        window->driveSettings = disks.settings;
        window->findPlaces = disks.places;
    }
    // Opens Windows Drive and, once its look is over, highlights row, clicks
    // the start-up screen's check box when asked, and presses OK (or Cancel).
    void chooseDrive(int row, bool ok = true, bool clickStartupScreen = false) {
        const bool opened = whileModal([&] { window->mnuLogoDrive->trigger(); }, [&](QWidget& modal) {
            auto& form = dynamic_cast<frmDrive&>(modal);
            while (form.looking()) QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::processEvents();
            form.lstCandidates->setCurrentRow(row);
            if (clickStartupScreen) form.chkStartupScreen->click();
            (ok ? form.cmdOK : form.cmdCancel)->click();
        });
        ASSERT_TRUE(opened);
    }
    static std::vector<int> seedsOn(const std::filesystem::path& disk) {
        std::vector<int> seeds;
        for (const auto& file : {disk / "LOGO.SYS", disk / "WINDOWS" / "LOGOW.SYS", disk / "WINDOWS" / "LOGOS.SYS"}) {
            const std::string bytes = TestDrive::read(file);
            int seed = bytes == "<missing>" ? 0 : -1;
            for (unsigned s : {100u, 101u, 102u, 200u, 201u, 202u})
                if (bytes == TestDrive::screenBytes(s)) seed = int(s);
            seeds.push_back(seed);
        }
        return seeds;
    }

    DiskPlaces disks;
};

TEST_F(DriveChoice, TheWindowWorksOnTheChosenDriveAtOnce) {
    makeSet("Set", {0, 1, 2});
    makeOriginals();
    installAll();
    const auto win95 = disks.windowsDisk("WIN95", {200, 201, 202});
    startOnDisks();
    ASSERT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));

    EXPECT_TRUE(dialogs->messages.empty());  // Originals without a record are C:'s, and stay
    chooseDrive(0);
    EXPECT_EQ(installedPreviews(), (std::vector<int>{200, 201, 202}));
    // The new drive's screens are its Originals now; the former drive's are kept for it, told once.
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].title, "Original Screen Settings");
    EXPECT_EQ(dialogs->messages[0].text.toStdString(),
              "Drive C: is now " + win95.string() + ". The screens installed on it are saved as its Originals; the "
              "Originals of " + drive.drive().string() + " are kept for when it is drive C: again.");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(TestDrive::read(drive.lib("Originals") / (slot == 0 ? "logo.sys" : slot == 1 ? "logow.sys" : "logos.sys")),
                  TestDrive::screenBytes(200 + slot));
    EXPECT_EQ(values->CurLogowPath, "C:\\WINDOWS\\logow.sys");
    // The library is the same folder, now reached through Z:.
    EXPECT_EQ(values->LibraryRoot, drive.fs().windowsPath(drive.library()) + "\\");
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"Vistrel Sets [First] 1", "  Set [Set\\] 3", "Originals [Originals\\] 1"}));

    click("Set\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(seedsOn(win95), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{400, 401, 402}));  // the former drive is left alone
}

TEST_F(DriveChoice, TheStartUpScreenUncheckedIsTurnedOffOnTheChosenDriveAndUndoTakesItBack) {
    makeOriginals();
    installAll();
    const auto win98 = disks.windowsDisk("WIN98", {200, 201, 202});
    const std::string before = fs::fstest::paddedMsDosSys("BootGUI=1\r\nWinVer=4.10.2222\r\n");
    drive.file(win98 / "MSDOS.SYS", before);
    fs::FileSystem disk(finder::driveCOn(win98, false, 0));
    fs::Attributes kept;
    kept.readOnly = kept.hidden = kept.system = true;
    ASSERT_TRUE(disk.setAttributes("C:\\MSDOS.SYS", kept));
    startOnDisks();

    chooseDrive(0, true, true);
    EXPECT_EQ(TestDrive::read(win98 / "MSDOS.SYS"), fs::fstest::paddedMsDosSys("BootGUI=1\r\nWinVer=4.10.2222\r\nLogo=0\r\n"));
    const auto attributes = disk.attributes("C:\\MSDOS.SYS");
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(attributes->readOnly && attributes->hidden && attributes->system);
    // Only the message that the new drive's Originals were saved: the change itself says nothing.
    ASSERT_EQ(dialogs->messages.size(), 1u) << dialogs->messages.back().text.toStdString();
    EXPECT_EQ(dialogs->messages[0].title, "Original Screen Settings");
    EXPECT_TRUE(window->mnuLogoUndo->isEnabled());

    window->mnuLogoUndo->trigger();
    EXPECT_EQ(TestDrive::read(win98 / "MSDOS.SYS"), before);
    EXPECT_TRUE(disk.attributes("C:\\MSDOS.SYS")->readOnly);
    EXPECT_EQ(seedsOn(win98), (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(dialogs->messages.size(), 1u);
    const InstallState state = StateFolder::peek(drive.fs(), *values, drive.stateHome()).value();
    ASSERT_EQ(state.history.size(), 2u);
    EXPECT_EQ(state.history[0].by, "Windows Drive");
    EXPECT_EQ(state.history[0].note, "Start-up screen turned off");
}

TEST_F(DriveChoice, CancelKeepsTheDriveItHad) {
    makeOriginals();
    installAll();
    disks.windowsDisk("WIN95", {200, 201, 202});
    startOnDisks();
    chooseDrive(0, false);
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(values->LibraryRoot, "C:\\Vistrel\\");
    EXPECT_FALSE(std::filesystem::exists(disks.drivesIni()));
}

}  // namespace
