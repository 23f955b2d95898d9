// The window follows the drive: screens another program installs while the
// window is open show in "Current Logo Settings" once the user comes back to
// the window, on a folder drive and on a disk image, with the tree and the
// selection left as they were.

#include <gtest/gtest.h>

#include <QEvent>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"

namespace vistrel::testing {
namespace {

class FollowDrive : public MainWindowTest {
protected:
    // The user comes back to the window from another application.
    void comeBack() {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activate);
    }
};

TEST_F(FollowDrive, AnotherProgramsInstallShowsWhenTheWindowIsActivatedAgain) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    start();
    click("Set\\");
    const std::vector<std::string> tree = treeLines();
    ASSERT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));

    comeBack();  // nothing changed: nothing is read, nothing shown anew
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));

    const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402})) << "not before the window is activated";
    comeBack();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(previews(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(window->SelectedKey, "Set\\");
    EXPECT_EQ(treeLines(), tree);
    EXPECT_TRUE(window->mnuLogoUndo->isEnabled()) << "the other program's install can be undone";

    std::filesystem::remove(installed(2));
    comeBack();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{100, 101, 0}));
}

TEST_F(FollowDrive, OnADiskImageTheImageChangingIsWhatIsSeen) {
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    fs::fstest::FatImage image(drive.root() / "win95.img", fs::fstest::FatImage::Layout::Partitioned);
    for (int slot = 0; slot < 3; ++slot)
        image.put(slot == 0 ? "/logo.sys" : slot == 1 ? "/WINDOWS/logow.sys" : "/WINDOWS/logos.sys",
                  TestDrive::screenBytes(400 + unsigned(slot)));
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    fs::MountTable table;
    table.mounts.push_back({"C:\\", image.file(), true, 0});
    table.mounts.push_back({"Z:\\", "/"});
    fs::FileSystem imageFs(table);
    dialogs = std::make_unique<ScriptedDialogs>();
    values = std::make_unique<ProgramValues>();
    window = std::make_unique<frmVistrel>(*values, imageFs, *dialogs);
    window->stateHome = drive.stateHome();
    window->Form_Load();
    window->Form_Activate();
    ASSERT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));

    image.put("/WINDOWS/logow.sys", TestDrive::screenBytes(101));
    comeBack();
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 101, 402}));
}

}  // namespace
}  // namespace vistrel::testing
