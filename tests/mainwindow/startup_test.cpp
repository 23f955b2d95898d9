/*
 * Runs the main window's start-up against a drive on disk and checks the program-wide paths, the
 * previews of the installed screens and their one-time capture into Originals. Each test arranges
 * files first, then builds a window and loads it, because loading is what reads the disk. Screens
 * are generated from seeds, so comparing bytes or pictures tells which file a preview or a saved
 * copy came from. Dialogs are scripted, and the messages they record show whether the capture
 * announced itself or failed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mainwindow/frmVistrel.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/ReadOnlyFolder.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// The drive lasts for a whole test while the window can be replaced, so a second start() acts as
// the program being run again on the same disk.
class StartUp : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is created, so it is made sure of here,
    // ahead of every start().
    StartUp() { qtApp(); }

    // Makes new dialogs and values each time, so the recorded messages belong to the latest start
    // alone. Form_Load runs but Form_Activate does not; a test that looks at the tree has to call
    // that itself.
    frmVistrel& start() {
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        window = std::make_unique<frmVistrel>(*values, drive.fs(), *dialogs);
        window->Form_Load();
        return *window;
    }

    // The three installed screens: c:\logo.sys, C:\WINDOWS\logow.sys, C:\WINDOWS\logos.sys.
    std::filesystem::path installed(int slot) const {
        return slot == 0 ? drive.drive() / "logo.sys" : drive.drive() / "WINDOWS" / (slot == 1 ? "logow.sys" : "logos.sys");
    }
    // Slot n gets seed 10 + n, so slot 1 holds screen 11 and a mix-up between slots shows as the
    // wrong seed.
    void installAll() {
        for (int slot = 0; slot < 3; ++slot) drive.screen(installed(slot), 10 + slot);
    }
    std::filesystem::path original(int slot) const {
        return drive.lib("Originals") / (slot == 0 ? "logo.sys" : slot == 1 ? "logow.sys" : "logos.sys");
    }
    // The result is dereferenced at once, so the file must exist when this is called.
    fs::Attributes attributesOf(const std::filesystem::path& host) {
        return *drive.fs().attributes(drive.fs().windowsPath(host));
    }

    // Members are destroyed in reverse order, so the window goes before the values, dialogs and
    // drive it was built on.
    TestDrive drive;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<ProgramValues> values;
    std::unique_ptr<frmVistrel> window;
};

// The comparison is exact, down to the small c of the boot root and the backslash that ends each
// folder.
TEST_F(StartUp, FixesTheProgramWideValues) {
    start();
    EXPECT_EQ(values->BootRoot, "c:\\");
    EXPECT_EQ(values->WinDir, "C:\\WINDOWS\\");
    EXPECT_EQ(values->LibraryRoot, "C:\\Vistrel\\");
    EXPECT_EQ(values->CurLogoPath, "c:\\logo.sys");
    EXPECT_EQ(values->CurLogowPath, "C:\\WINDOWS\\logow.sys");
    EXPECT_EQ(values->CurLogosPath, "C:\\WINDOWS\\logos.sys");
    EXPECT_EQ(values->IniPath, "C:\\Vistrel\\logo.ini");
    EXPECT_EQ(values->TargetGroup, "");
}

TEST_F(StartUp, ADriveRootLibraryGetsADoubledBackslash) {
    std::filesystem::current_path(drive.drive());
    start();
    EXPECT_EQ(values->LibraryRoot, "C:\\\\");
    EXPECT_EQ(values->IniPath, "C:\\\\logo.ini");
    // The doubled backslash still leads to the root itself: Originals appears directly under it.
    EXPECT_TRUE(std::filesystem::is_directory(drive.drive() / "Originals"));
}

TEST_F(StartUp, FirstStartSavesTheInstalledScreensAsOriginalsOnce) {
    installAll();
    start();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const MessageRequest& shown = dialogs->messages[0];
    EXPECT_EQ(shown.text, "Your current screen settings will be saved as your original set.");
    EXPECT_EQ(shown.title, "Original Screen Settings");
    EXPECT_EQ(shown.buttons, MessageButtons::OK);
    EXPECT_EQ(shown.icon, MessageIcon::Information);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(TestDrive::read(original(slot)), TestDrive::screenBytes(10 + slot)) << slot;
        EXPECT_TRUE(showsScreen(window->imgCurLogos[slot]->picture(), TestDrive::screenBytes(10 + slot))) << slot;
        EXPECT_EQ(window->imgCurLogos[slot]->toolTip(), "Double-click to view full size");
        EXPECT_FALSE(window->imgNewLogos[slot]->showsPicture());
    }

    // The next start neither asks nor copies, though the screens changed.
    drive.screen(installed(1), 99);
    // Slot 1 now holds screen 99. The preview follows it, while the original keeps screen 11 from
    // the first start.
    start();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(TestDrive::read(original(1)), TestDrive::screenBytes(11));
    EXPECT_TRUE(showsScreen(window->imgCurLogos[1]->picture(), TestDrive::screenBytes(99)));
}

// logo reads the installed screens and draws the tree's pictures while its
// window is built; they show as the window's own would, under the same rules,
// and screens only where they were read from the installed locations.
TEST_F(StartUp, PicturesMadeAheadShowAsTheWindowsOwn) {
    installAll();
    // An Originals entry that is already there stops the capture, so no pass copies screens or
    // shows its message.
    drive.folder(drive.lib("Originals"));
    drive.hide(installed(0));                   // shown, made plain
    drive.hide(installed(1), /*system=*/true);  // left alone
    // Seeds 20 to 22 differ from the installed 10 to 12, so a preview wrongly taken from Elsewhere
    // would be noticed.
    for (int slot = 0; slot < 3; ++slot)
        drive.screen(drive.lib("Elsewhere") / ("screen" + std::to_string(slot)), 20 + slot);
    enum class Ahead { None, FromInstalled, FromElsewhere };
    for (Ahead ahead : {Ahead::None, Ahead::FromInstalled, Ahead::FromElsewhere}) {
        const int mode = int(ahead);
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        // The installed paths must be in the values before the pictures are made ahead from them,
        // which here happens before Form_Load.
        fixProgramValues(*values, drive.fs(), Program::Logo);
        window = std::make_unique<frmVistrel>(*values, drive.fs(), *dialogs);
        if (ahead == Ahead::FromInstalled) window->usePicturesAhead(frmVistrel::makePicturesAhead(*values, drive.fs()));
        if (ahead == Ahead::FromElsewhere) {
            window->usePicturesAhead(PicturesAhead(drive.fs(),
                                                   {"C:\\Vistrel\\Elsewhere\\screen0",
                                                    "C:\\Vistrel\\Elsewhere\\screen1",
                                                    "C:\\Vistrel\\Elsewhere\\screen2"},
                                                   QSize(95, 95)));
        }
        window->Form_Load();
        EXPECT_TRUE(showsScreen(window->imgCurLogos[0]->picture(), TestDrive::screenBytes(10))) << mode;
        EXPECT_FALSE(attributesOf(installed(0)).hidden);
        EXPECT_FALSE(window->imgCurLogos[1]->showsPicture()) << mode;
        EXPECT_TRUE(attributesOf(installed(1)).system);
        EXPECT_TRUE(showsScreen(window->imgCurLogos[2]->picture(), TestDrive::screenBytes(12))) << mode;
        // Loading made this file plain, so it is hidden again for the next pass to start from the
        // same state.
        drive.hide(installed(0));

        window->Form_Activate();
        const std::vector<QImage> drawn = drawNodePictures();
        const QModelIndex root = window->TreeView1->nodes().index(0, 0);
        // Originals has a top-level node of its own, which leaves Elsewhere as the first set under
        // the root.
        const QModelIndex set = window->TreeView1->nodes().index(0, 0, root);
        for (const auto& [node, picture] : {std::pair{root, NodePicture::Program}, std::pair{set, NodePicture::Set}}) {
            const QIcon shown = node.data(Qt::DecorationRole).value<QIcon>();
            EXPECT_EQ(shown.pixmap(32).toImage(), drawn[std::size_t(picture)]) << mode;
        }
    }
}

// A missing screen leaves its preview empty and gets no file in Originals, without holding back
// the other two.
TEST_F(StartUp, OnlyTheInstalledScreensAreCaptured) {
    drive.screen(installed(1), 11);
    drive.screen(installed(2), 12);
    start();
    EXPECT_FALSE(window->imgCurLogos[0]->showsPicture());
    EXPECT_TRUE(window->imgCurLogos[1]->showsPicture());
    EXPECT_FALSE(std::filesystem::exists(original(0)));
    EXPECT_EQ(TestDrive::read(original(1)), TestDrive::screenBytes(11));
    EXPECT_EQ(TestDrive::read(original(2)), TestDrive::screenBytes(12));
}

TEST_F(StartUp, InstalledScreenAttributes) {
    installAll();
    drive.hide(installed(0));                 // hidden: shown, made plain, captured
    drive.hide(installed(1), /*system=*/true);  // system: not shown, left alone, but saved
    // All three write bits have to go for the file to count as read-only.
    std::filesystem::permissions(installed(2), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);  // read-only: shown, made writable
    start();

    EXPECT_TRUE(showsScreen(window->imgCurLogos[0]->picture(), TestDrive::screenBytes(10)));
    EXPECT_FALSE(attributesOf(installed(0)).hidden);
    EXPECT_EQ(TestDrive::read(original(0)), TestDrive::screenBytes(10));

    EXPECT_FALSE(window->imgCurLogos[1]->showsPicture());
    EXPECT_TRUE(attributesOf(installed(1)).system);
    EXPECT_TRUE(attributesOf(installed(1)).hidden);
    // Saved all the same, with its attributes, so that it is never lost.
    EXPECT_EQ(TestDrive::read(original(1)), TestDrive::screenBytes(11));
    EXPECT_NE(TestDrive::read(drive.lib("logo.ini")).find("logow.sys=hs"), std::string::npos);
    // The ini keeps the h although the installed file is plain by now: it records the attributes
    // the screen had before start-up changed them.
    EXPECT_NE(TestDrive::read(drive.lib("logo.ini")).find("logo.sys=h"), std::string::npos);

    EXPECT_TRUE(window->imgCurLogos[2]->showsPicture());
    EXPECT_FALSE(attributesOf(installed(2)).readOnly);
    EXPECT_EQ(TestDrive::read(original(2)), TestDrive::screenBytes(12));
}

// Any entry of that name counts, whether an empty folder or a plain file, and the previews load
// regardless.
TEST_F(StartUp, AnExistingOriginalsEntryStopsTheCapture) {
    installAll();
    for (bool plainFile : {false, true}) {
        std::filesystem::remove_all(drive.lib("Originals"));
        if (plainFile) {
            drive.file(drive.lib("Originals"));
        } else {
            drive.folder(drive.lib("Originals"));
        }
        start();
        EXPECT_TRUE(dialogs->messages.empty()) << plainFile;
        if (!plainFile) {
            EXPECT_TRUE(std::filesystem::is_empty(drive.lib("Originals")));
        }
        EXPECT_TRUE(window->imgCurLogos[0]->showsPicture());
    }
}

TEST_F(StartUp, AFailedCaptureIsReportedAndStartUpGoesOn) {
    installAll();
    ReadOnlyFolder locked(drive.library());
    // Some accounts, such as root, can write despite the permissions, and then the failure cannot
    // be brought about.
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    start();
    // The first message is the usual notice that the screens will be saved; the second reports the
    // failure.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[1].title, "Vistrel");
    // Only the beginning is compared, since the reason after the colon comes from the system.
    EXPECT_TRUE(dialogs->messages[1].text.startsWith(
        "Your original screens could not be saved.\n\nmake folder C:\\Vistrel\\Originals: "))
        << dialogs->messages[1].text.toStdString();
    EXPECT_TRUE(window->imgCurLogos[2]->showsPicture());
}

}  // namespace
