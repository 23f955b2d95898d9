// The Windows Drive window: what the look found, the highlighted disk's facts
// and screens, pointing at another folder or disk image, and OK writing
// drive C: into drives.ini as `vistrel drive` does; Cancel writes nothing.

#include <QKeyEvent>

#include "dialogs/frmDrive.h"
#include "tests/fixtures/DialogFixture.h"
#include "tests/fixtures/DiskPlaces.h"
#include "tests/platform/Win95Disk.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Adds to the dialog fixture a set of disk places under the temporary drive. The base class is
// built first, so drive.root() is ready when `disks` is initialised from it.
class DriveWindow : public DialogTest {
protected:
    DriveWindow() : disks(drive.root()) {}

    // The window once its look is over.
    std::unique_ptr<frmDrive> open() {
        // The look goes on after the constructor returns, and looking() tells when it has ended.
        // Events have to be processed meanwhile, or the loop below would wait for ever on work
        // that needs the event loop.
        auto form = std::make_unique<frmDrive>(disks.settings, disks.places, dialogs);
        while (form->looking()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round delivers events that were still queued when the look ended, so the tests
        // see the finished list.
        QApplication::processEvents();
        return form;
    }
    // The list's texts from top to bottom; the tests compare the order as well as the wording.
    static std::vector<std::string> rows(const frmDrive& form) {
        std::vector<std::string> out;
        for (int i = 0; i < form.lstCandidates->count(); ++i) out.push_back(form.lstCandidates->item(i)->text().toStdString());
        return out;
    }
    // The highlighted disk as the window tells it, one fact a line.
    static std::vector<std::string> facts(const frmDrive& form) {
        // The order is path, kind, partition, Windows folder. Tests that need a single fact use
        // its index, such as 3 for the Windows folder or the reason a disk cannot be used.
        return {form.lblPath->text().toStdString(), form.lblKind->text().toStdString(),
                form.lblPartition->text().toStdString(), form.lblWindows->text().toStdString()};
    }
    // The seed of the screen each small preview shows; 0 for none.
    static std::vector<int> screensShown(const frmDrive& form, std::initializer_list<unsigned> seeds) {
        std::vector<int> shown;
        for (ImageBox* box : form.imgScreens) {
            // An empty preview counts as 0 and a picture matching none of the given seeds as -1.
            // With seeds 11 and 13, previews of screen 11, nothing and screen 12 give {11, 0, -1},
            // so an unexpected picture cannot pass for an empty one.
            int seed = box->picture().isNull() ? 0 : -1;
            for (unsigned s : seeds)
                if (showsScreen(box->picture(), TestDrive::screenBytes(s))) seed = int(s);
            shown.push_back(seed);
        }
        return shown;
    }
    // Sends the key straight to the widget, which therefore needs no focus. Qt passes a key event
    // that a widget ignores on to its parent, so Return or Escape sent to the list can reach the
    // dialog.
    static void press(QWidget* widget, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &up);
    }
    // Loads the mounts again on each call, so the checks see what was saved and not what the
    // window holds in memory.
    fs::MountTable mountsNow() const { return fs::loadMounts(disks.settings); }

    DiskPlaces disks;
};

TEST_F(DriveWindow, ListsWhatTheLookFoundWindowsFirstAndTellsTheHighlightedDisk) {
    // The disk without Windows is made first and also comes first in the alphabet, so finding it
    // second in the list shows that Windows disks are put ahead.
    const auto data = disks.windowsDisk("DATA", {0, 0, 0}, false);
    // The three numbers are the seeds of the start-up, waiting and shut-off screens; 0 leaves that
    // screen out, so the middle preview must stay empty.
    const auto win95 = disks.windowsDisk("WIN95", {11, 0, 13});
    auto form = open();
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"WIN95 (C:\\WINDOWS, Windows 95)", "DATA (no Windows)"}));
    // A disk without Windows still counts as usable, since C:\WINDOWS is assumed for it.
    EXPECT_EQ(form->lblLook->text(), "2 found, 2 usable.");
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false for a
    // bar whose window is not on screen, and open() does not call show().
    EXPECT_TRUE(form->prgLook->isHidden());
    EXPECT_EQ(facts(*form), (std::vector<std::string>{win95.string(), "Kind: folder", "Partition: none (a folder)",
                                                      "Windows folder: C:\\WINDOWS (as MSDOS.SYS names it)"}));
    EXPECT_EQ(screensShown(*form, {11, 13}), (std::vector<int>{11, 0, 13}));
    EXPECT_TRUE(form->cmdOK->isEnabled());

    // The arrow keys move the highlight, and the facts follow it.
    press(form->lstCandidates, Qt::Key_Down);
    EXPECT_EQ(facts(*form), (std::vector<std::string>{data.string(), "Kind: folder", "Partition: none (a folder)",
                                                      "Windows folder: none found (C:\\WINDOWS is used)"}));
    // No seeds are given, so a picture left over from the other disk would come out as -1 and
    // fail.
    EXPECT_EQ(screensShown(*form, {}), (std::vector<int>{0, 0, 0}));
    press(form->lstCandidates, Qt::Key_Up);
    EXPECT_EQ(form->lblPath->text().toStdString(), win95.string());
}

TEST_F(DriveWindow, EnterMakesTheHighlightedDiskDriveCInDrivesIni) {
    disks.windowsDisk("DATA", {0, 0, 0}, false);
    const auto win95 = disks.windowsDisk("WIN95", {11, 12, 13});
    auto form = open();
    // Return is pressed on the list without touching OK: the highlighted first row, the Windows
    // disk, is taken.
    press(form->lstCandidates, Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const fs::MountTable mounts = mountsNow();
    EXPECT_EQ(mounts.mounts.front().prefix, "C:\\");
    EXPECT_EQ(mounts.mounts.front().host, win95);
    // The Windows folder found on the disk is saved together with the mount, not only the disk's
    // place.
    EXPECT_EQ(mounts.windowsDirectory, "C:\\WINDOWS");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DriveWindow, CancelAndEscapeWriteNothing) {
    disks.windowsDisk("WIN95", {11, 12, 13});
    // Both ways out are tried in the same place. That works because neither may leave a drives.ini
    // behind, so the second round starts as the first did.
    for (bool escape : {false, true}) {
        auto form = open();
        if (escape) press(form->lstCandidates, Qt::Key_Escape);
        else form->cmdCancel->click();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        // The file must not exist at all, which also shows that opening the window and looking for
        // disks does not create it.
        EXPECT_FALSE(std::filesystem::exists(disks.drivesIni()));
    }
}

TEST_F(DriveWindow, NothingFoundLeavesOKOffUntilAFolderIsChosen) {
    // A Windows 95 disk copied to a place the look does not cover, with spaces in its name. It
    // holds one screen, LOGOW.SYS, so only the middle preview will be filled.
    const std::filesystem::path other = drive.root() / "copy of c";
    std::filesystem::create_directories(other / "WINDOWS");
    drive.file(other / "MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WINDOWS\r\n");
    drive.file(other / "WINDOWS" / "WIN.COM", "win");
    drive.screen(other / "WINDOWS" / "LOGOW.SYS", 22);
    // WIN.COM without an MSDOS.SYS is what marks this folder as Windows 3.x.
    const std::filesystem::path win31 = drive.root() / "windows 3.1";
    drive.file(win31 / "WINDOWS" / "WIN.COM", "win");
    auto form = open();
    EXPECT_EQ(form->lblLook->text(), "No Windows 95 disk was found.");
    EXPECT_FALSE(form->cmdOK->isEnabled());

    // One that is not there, or holds Windows 3.x, is refused, and the list stays as it was.
    dialogs.answerHostPath(drive.root() / "gone");
    // The answer is given before the click, because the click asks for the path and handles it
    // before it returns.
    form->cmdOtherFolder->click();
    dialogs.answerHostPath(win31);
    form->cmdOtherFolder->click();
    // Each refused choice gives one message. The count is asserted first, since the next lines
    // index into the list.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0], "Vistrel|Drive C: cannot be " + (drive.root() / "gone").string() + ": No such file or directory.");
    EXPECT_EQ(shown()[1], "Vistrel|Drive C: cannot be " + win31.string() +
                              ": it holds Windows 3.x (WIN.COM in C:\\WINDOWS, no MSDOS.SYS of Windows 95, 98 or ME), "
                              "which shows none of these screens.");
    EXPECT_EQ(form->lstCandidates->count(), 0);

    dialogs.answerHostPath(other);
    form->cmdOtherFolder->click();
    EXPECT_TRUE(dialogs.hostPathRequests.back().second);  // a folder was asked for
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"copy of c (C:\\WINDOWS, Windows 95)"}));
    EXPECT_EQ(facts(*form)[3], "Windows folder: C:\\WINDOWS (as MSDOS.SYS names it)");
    EXPECT_EQ(screensShown(*form, {22}), (std::vector<int>{0, 22, 0}));
    form->cmdOK->click();
    EXPECT_EQ(mountsNow().mounts.front().host, other);
}

TEST_F(DriveWindow, TheCurrentDriveCIsHighlightedSoEnterKeepsIt) {
    const auto data = disks.windowsDisk("DATA", {0, 0, 0}, false);
    disks.windowsDisk("WIN95", {11, 12, 13});
    // Written before the window opens, with the disk that sorts second, so the highlight cannot be
    // on it merely because it is the first row.
    drive.file(disks.drivesIni(), "[Mounts]\nC:\\=" + data.string() + "\n");
    auto form = open();
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"WIN95 (C:\\WINDOWS, Windows 95)", "DATA (no Windows)"}));
    EXPECT_EQ(form->lblPath->text().toStdString(), data.string());
    press(form->lstCandidates, Qt::Key_Return);
    // Pressing Enter right after opening leaves drive C: as it was, even with a Windows disk
    // higher in the list.
    EXPECT_EQ(mountsNow().mounts.front().host, data);

    // A drive C: the look does not find, one that cannot be used at that, comes first with its reason.
    const std::filesystem::path gone = drive.root() / "gone.img";
    // The image: prefix marks the host path as a disk image. The file it names does not exist, so
    // the look cannot find it.
    drive.file(disks.drivesIni(), "[Mounts]\nC:\\=image:" + gone.string() + "\n");
    form = open();
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"gone.img (cannot be used)", "WIN95 (C:\\WINDOWS, Windows 95)", "DATA (no Windows)"}));
    EXPECT_EQ(facts(*form)[0], gone.string());
    EXPECT_EQ(facts(*form)[3], "Cannot be used: No such file or directory");
    EXPECT_FALSE(form->cmdOK->isEnabled());
    press(form->lstCandidates, Qt::Key_Return);
    // The highlighted disk cannot be used and OK is off, so Return must not accept the window in a
    // roundabout way.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(mountsNow().mounts.front().host, gone) << "Enter changed nothing";
}

TEST_F(DriveWindow, ItsCheckBoxTellsTheStartUpScreenAndOKAsksForAChangeOfIt) {
    const auto data = disks.windowsDisk("DATA", {0, 0, 0}, false);
    const auto win95 = disks.windowsDisk("WIN95", {11, 0, 0});
    const auto win98 = disks.windowsDisk("WIN98", {0, 0, 0});
    const std::string msdosSys = fs::fstest::paddedMsDosSys("WinVer=4.10.1998\r\nLogo=0\r\n");
    // Replaces the MSDOS.SYS the disk was made with. The version number makes the disk Windows 98
    // in the list, and Logo=0 switches its start-up screen off.
    drive.file(win98 / "MSDOS.SYS", msdosSys);
    // Finds the row by the disk's path, as candidates and list rows share their index, so the test
    // does not depend on the sort order. A failing ASSERT inside leaves just this lambda, and the
    // test goes on.
    auto highlight = [](frmDrive& form, const std::filesystem::path& disk) {
        for (int row = 0; row < int(form.candidates.size()); ++row)
            if (form.candidates[std::size_t(row)].path == disk) form.lstCandidates->setCurrentRow(row);
        ASSERT_EQ(form.lblPath->text().toStdString(), disk.string());
    };

    auto form = open();
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"WIN95 (C:\\WINDOWS, Windows 95)", "WIN98 (C:\\WINDOWS, Windows 98)",
                                                      "DATA (no Windows)"}));
    highlight(*form, win98);
    EXPECT_FALSE(form->chkStartupScreen->isHidden());
    EXPECT_FALSE(form->chkStartupScreen->isChecked()) << "Logo=0";
    EXPECT_EQ(form->chkStartupScreen->text(), "Windows shows its &start-up screen");
    highlight(*form, data);
    EXPECT_TRUE(form->chkStartupScreen->isHidden()) << "no MSDOS.SYS, no switch";
    highlight(*form, win95);
    EXPECT_FALSE(form->chkStartupScreen->isHidden());
    EXPECT_TRUE(form->chkStartupScreen->isChecked());

    // Checked for WIN98 and OK: the window asks for it on the drive it made C:, and writes no MSDOS.SYS itself.
    highlight(*form, win98);
    // The box starts unchecked for this disk, so one click turns the start-up screen on and makes
    // a difference from what the disk has.
    form->chkStartupScreen->click();
    form->cmdOK->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(mountsNow().mounts.front().host, win98);
    // The request is handed to the caller in this optional: true asks for the screen to be
    // switched on, and an empty one asks for nothing. The file on the disk stays byte for byte the
    // same, as the next check shows.
    EXPECT_EQ(form->startupScreenWanted, std::optional<bool>(true));
    EXPECT_EQ(TestDrive::read(win98 / "MSDOS.SYS"), msdosSys);

    // Left as the disk has it, or changed and changed back: nothing is asked.
    for (int clicks : {0, 2}) {
        // Two clicks bring the box back to the disk's own state. The comparison is between the
        // state at OK and that of the disk, not whether the box was ever touched.
        form = open();
        highlight(*form, win95);
        for (int i = 0; i < clicks; ++i) form->chkStartupScreen->click();
        form->cmdOK->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->startupScreenWanted);
    }
}

TEST_F(DriveWindow, ADiskImageChosenIsLookedIntoAndItsPartitionWritten) {
    // The image is made with external tools, so the test is skipped where they are not installed.
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    const std::filesystem::path file = drive.root() / "win95.img";
    fs::fstest::FatImage image(file, fs::fstest::FatImage::Layout::Partitioned);
    // The empty string leaves out the waiting screen, which must show as 0 between 31 and 33. The
    // Windows folder is WIN95 and not the usual WINDOWS, so the window has to read the name from
    // the disk.
    fs::fstest::putWindows95(image, "WIN95", TestDrive::screenBytes(31), "", TestDrive::screenBytes(33));
    disks.windowsDisk("DATA", {0, 0, 0}, false);
    auto form = open();

    dialogs.answerHostPath(std::nullopt);  // the first time the user cancels
    form->cmdOtherImage->click();
    // Cancelling the file choice leaves the list as the look made it, with no row added. It also
    // shows that the look itself did not find the image.
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"DATA (no Windows)"}));
    dialogs.answerHostPath(file);
    form->cmdOtherImage->click();
    // The flag is false when a file is asked for and true when a folder is.
    EXPECT_FALSE(dialogs.hostPathRequests.back().second);
    EXPECT_EQ(rows(*form), (std::vector<std::string>{"win95.img (C:\\WIN95, Windows 95)", "DATA (no Windows)"}));
    EXPECT_EQ(facts(*form), (std::vector<std::string>{file.string(), "Kind: raw disk image, 16 MiB", "Partition: 1",
                                                      "Windows folder: C:\\WIN95 (as MSDOS.SYS names it)"}));
    EXPECT_EQ(screensShown(*form, {31, 33}), (std::vector<int>{31, 0, 33}));
    form->cmdOK->click();
    const fs::MountTable mounts = mountsNow();
    // The mount must carry the image flag and the partition number besides the path, because the
    // path alone does not tell where in the file drive C: lies.
    EXPECT_EQ(mounts.mounts.front().host, file);
    EXPECT_TRUE(mounts.mounts.front().image);
    EXPECT_EQ(mounts.mounts.front().partition, 1);
    EXPECT_EQ(mounts.windowsDirectory, "C:\\WIN95");
}

}  // namespace
