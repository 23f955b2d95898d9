// A drive C: that cannot be used (an image that is missing, a folder given as
// an image, an image cut short) is said to be so: `vistrel status` fails with
// the reason instead of calling every screen not installed, and logo opens
// Windows Drive on it at its start, so another drive can be chosen, instead
// of ending.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "dialogs/frmDrive.h"
#include "mainwindow/Startup.h"
#include "tests/fixtures/DiskPlaces.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/platform/FatImage.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// One way for drive C: to be unusable. The reason is compared word for word with what status
// prints and with what Windows Drive shows.
struct Unusable {
    const char* what;
    std::string value;   // the [Mounts] value of C:
    std::string reason;  // why it cannot be used
};

// Makes the broken drives under root and returns one case for each. Nothing creates gone.img,
// which is the missing one.
std::vector<Unusable> unusableDrives(const std::filesystem::path& root) {
    const std::filesystem::path cut = root / "cut.img";
    fs::fstest::FatImage image(cut, fs::fstest::FatImage::Layout::Partitioned);
    // 4M is 4194304 bytes, while the partition table at the front of the image still describes
    // 16777216; the reason below quotes both numbers.
    fs::fstest::FatImage::run("truncate -s 4M " + fs::fstest::shellQuoted(cut.string()));
    std::filesystem::create_directories(root / "folder");
    return {
        {"a missing image", "image:" + (root / "gone.img").string(), "No such file or directory"},
        {"a folder given as an image", "image:" + (root / "folder").string(),
         "it is a folder, not a disk image (write the folder without image:)"},
        {"an image cut short", "image:" + cut.string(),
         "it is shorter than its partition table says: it holds 4194304 bytes of disk, which needs 16777216 bytes (was "
         "it copied only in part?)"},
    };
}

TEST(UnusableDrives, StatusFailsWithTheReason) {
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed";
    TestDrive drive;
    for (const Unusable& c : unusableDrives(drive.root())) {
        const ProgramRun run =
            runProgram(drive, VISTREL_CLI, drive.library(), "[Mounts]\nC:\\=" + c.value + "\nZ:\\=/\n", {"status"});
        EXPECT_EQ(run.status, 1) << c.what;
        // Drops the six characters of "image:", as the message gives the bare path.
        const std::string image = c.value.substr(6);
        EXPECT_EQ(run.err, "vistrel status: drive C: cannot be read: use disk image " + image + ": " + c.reason + "\n")
            << c.what;
        // Nothing on standard output means that no screen was reported as not installed.
        EXPECT_EQ(run.out, "") << c.what;
    }
}

TEST(UnusableDrives, LogoOpensWindowsDriveOnItAndGoesOnWithTheDriveChosen) {
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed";
    qtApp();
    TestDrive drive;
    DiskPlaces disks(drive.root());
    ::setenv("XDG_CONFIG_HOME", disks.places.configHome.c_str(), 1);
    ::setenv("XDG_DATA_HOME", disks.places.dataHome.c_str(), 1);
    const auto win95 = disks.windowsDisk("WIN95", {21, 22, 23});
    for (const Unusable& c : unusableDrives(drive.root())) {
        // Cancelling comes first, then choosing another drive, for each unusable one.
        for (bool choose : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (choose ? ", another drive chosen" : ", cancelled"));
            // Written anew in each round, because choosing WIN95 saves it as drive C: and the next
            // round needs the unusable value back.
            drive.file(disks.drivesIni(), "[Mounts]\nC:\\=" + c.value + "\n");
            // Declared before logo, which keeps a pointer to it, so that it is destroyed after
            // logo.
            ScriptedDialogs dialogs;
            LogoProgram logo;
            logo.findPlaces = disks.places;
            logo.dialogs = &dialogs;
            // Starts as true so that a cancelled start has to set it to false.
            bool started = true;
            std::vector<std::string> rows, facts;
            // startLogo does not return while Windows Drive is open, so the second function works
            // the dialog from inside. It copies the texts out, and they are checked once the
            // dialog has closed.
            const bool opened = whileModal([&] { started = startLogo(logo); }, [&](QWidget& modal) {
                auto& form = dynamic_cast<frmDrive&>(modal);
                while (form.looking()) QApplication::processEvents(QEventLoop::AllEvents, 20);
                QApplication::processEvents();
                for (int i = 0; i < form.lstCandidates->count(); ++i)
                    rows.push_back(form.lstCandidates->item(i)->text().toStdString());
                facts = {form.lblPath->text().toStdString(), form.lblWindows->text().toStdString()};
                if (!choose) {
                    form.cmdCancel->click();
                    return;
                }
                // Row 1 is the working WIN95 disk, as the check on rows[1] confirms; the dialog
                // opens with the unusable drive highlighted.
                form.lstCandidates->setCurrentRow(1);
                form.cmdOK->click();
            });
            ASSERT_TRUE(opened);
            ASSERT_FALSE(dialogs.messages.empty());
            EXPECT_NE(dialogs.messages[0].text.toStdString().find(c.reason), std::string::npos);
            // Stops the test here if the list is short, since rows[1] is read next.
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[1], "WIN95 (C:\\WINDOWS, Windows 95)");
            EXPECT_EQ(facts[0], c.value.substr(6)) << "the drive C: of now is highlighted";
            EXPECT_EQ(facts[1], "Cannot be used: " + c.reason);
            // Cancelling ends the start with false; choosing a usable drive lets it go on to the
            // main window.
            EXPECT_EQ(started, choose);
            if (choose) {
                // The choice was saved, not just used for this run: the settings are read again
                // from disk.
                EXPECT_EQ(fs::loadMounts(disks.settings).mounts.front().host, win95);
                ASSERT_TRUE(logo.window);
                EXPECT_TRUE(logo.window->isVisible());
            }
        }
    }
}

}  // namespace
