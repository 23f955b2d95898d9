// logo's first start, before the user has chosen a drive (no drives.ini):
// the Windows Drive window comes before anything is saved, so the Originals
// are the chosen drive's screens; Cancel keeps the stand-in drive. With a
// drives.ini the start is as it always was.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "dialogs/frmDrive.h"
#include "mainwindow/Startup.h"
#include "tests/fixtures/DiskPlaces.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class FirstStart : public ::testing::Test {
protected:
    FirstStart() : disks(drive.root()) {
        qtApp();
        ::setenv("XDG_CONFIG_HOME", disks.places.configHome.c_str(), 1);
        ::setenv("XDG_DATA_HOME", disks.places.dataHome.c_str(), 1);
        win95 = disks.windowsDisk("WIN95", {21, 22, 23});
    }

    // Starts logo as its main() does; while the Windows Drive window is open,
    // what is on disk is noted, then row 0 is chosen with OK, or Cancel (its
    // start-up screen's check box clicked first when asked).
    // False when that window did not open.
    bool startsWithChoice(bool ok, bool clickStartupScreen = false) {
        logo = std::make_unique<LogoProgram>();
        logo->findPlaces = disks.places;
        logo->dialogs = &dialogs;
        bool started = false;
        const bool opened = whileModal([&] { started = vistrel::startLogo(*logo); }, [&](QWidget& modal) {
            auto& form = dynamic_cast<frmDrive&>(modal);
            while (form.looking()) QApplication::processEvents(QEventLoop::AllEvents, 20);
            QApplication::processEvents();
            originalsWhileChoosing = std::filesystem::exists(drive.lib("Originals"));
            messagesWhileChoosing = dialogs.messages.size();
            if (clickStartupScreen) form.chkStartupScreen->click();
            (ok ? form.cmdOK : form.cmdCancel)->click();
        });
        EXPECT_TRUE(started);
        return opened;
    }
    std::vector<std::string> originals() const {
        std::vector<std::string> seeds;
        for (const char* name : {"logo.sys", "logow.sys", "logos.sys"}) {
            const std::string bytes = TestDrive::read(drive.lib("Originals") / name);
            seeds.push_back(bytes == "<missing>" ? "-" : bytes == TestDrive::screenBytes(21)   ? "21"
                                                     : bytes == TestDrive::screenBytes(22) ? "22"
                                                     : bytes == TestDrive::screenBytes(23) ? "23"
                                                                                           : "other");
        }
        return seeds;
    }

    TestDrive drive;
    DiskPlaces disks;
    std::filesystem::path win95;
    ScriptedDialogs dialogs;
    std::unique_ptr<LogoProgram> logo;
    bool originalsWhileChoosing = true;
    std::size_t messagesWhileChoosing = 99;
};

// The start-up screen turned off in the same window: once the Originals are saved.
TEST_F(FirstStart, TheStartUpScreenUncheckedIsTurnedOffOnTheDriveChosen) {
    ASSERT_TRUE(startsWithChoice(true, true));
    EXPECT_EQ(originals(), (std::vector<std::string>{"21", "22", "23"}));
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.messages.back().text.toStdString();
    EXPECT_EQ(dialogs.messages[0].text, "Your current screen settings will be saved as your original set.");
    EXPECT_EQ(TestDrive::read(win95 / "MSDOS.SYS"), "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\n"
                                                    "[Options]\r\nLogo=0\r\n");
    EXPECT_TRUE(logo->window->mnuLogoUndo->isEnabled());
}

TEST_F(FirstStart, TheChosenDrivesScreensBecomeTheOriginals) {
    ASSERT_TRUE(startsWithChoice(true));
    EXPECT_FALSE(originalsWhileChoosing);
    EXPECT_EQ(messagesWhileChoosing, 0u);
    EXPECT_EQ(originals(), (std::vector<std::string>{"21", "22", "23"}));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Your current screen settings will be saved as your original set.");
    EXPECT_EQ(fs::loadMounts(disks.settings).mounts.front().host, win95);
    EXPECT_TRUE(showsScreen(logo->window->imgCurLogos[1]->picture(), TestDrive::screenBytes(22)));
}

TEST_F(FirstStart, CancelKeepsTheStandInDrive) {
    ASSERT_TRUE(startsWithChoice(false));
    EXPECT_FALSE(originalsWhileChoosing);
    EXPECT_FALSE(std::filesystem::exists(disks.drivesIni()));
    // The stand-in drive holds no screens: an empty Originals, as before.
    EXPECT_EQ(originals(), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_TRUE(std::filesystem::is_directory(disks.places.dataHome / "vistrel" / "drive_c"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Original Screen Settings");
}

TEST_F(FirstStart, WithDrivesIniTheWindowDoesNotOpen) {
    drive.file(disks.drivesIni(), "[Mounts]\r\nC:\\=" + win95.string() + "\r\n");
    EXPECT_FALSE(startsWithChoice(true));
    EXPECT_EQ(originals(), (std::vector<std::string>{"21", "22", "23"}));
}

}  // namespace
