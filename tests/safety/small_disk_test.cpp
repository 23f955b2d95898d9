// C:\ as a small RAM disk that is full, or write-protected, under the commands
// that write. Afterwards each screen is the old one or the new one, whole;
// each set is whole where it was; and the user was told.

#include "dialogs/frmMoveSet.h"
#include "dialogs/frmNewSet.h"
#include "library/ScreenSlots.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/SmallDisk.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Seeds = std::vector<int>;
// 320 x 400 pixels at one byte each are 128000 bytes; the other 1078 are the bitmap's headers (54)
// and its 256 four-byte colours (1024). The tests give the disk room in fractions of this size, so
// it must match what the fixtures write for a screen.
constexpr std::size_t kScreenBytes = 129078;  // a 320 x 400 screen of 256 colours

// Each test makes its sets and installed screens while there is room, then shrinks the room with
// fill() or write-protects the disk, runs the command, and compares files, previews and messages.
// Screens are told apart by seed: 400 + slot for the installed ones, 200 + slot for Default's, 100
// + slot for those of makeSet.
class SmallDiskTest : public MainWindowTest {
public:
    void SetUp() override {
        // The disk takes the place of the drive's folder, so it comes before the folders made
        // below, which have to lie on it. Its size is 4 << 20, or 4194304 bytes.
        disk = std::make_unique<SmallDisk>(drive.drive(), 4 << 20);
        if (!disk->ok()) GTEST_SKIP() << "no small-disk test: " << disk->why();
        drive.folder(drive.library());
        drive.folder(drive.drive() / "WINDOWS");
        std::filesystem::current_path(drive.library());
    }
    // This also runs after SetUp has skipped the test. The order matters: the window goes before
    // the disk it works on, and the working directory moves off the disk, which could not be
    // unmounted while a process stands in it.
    void TearDown() override {
        window.reset();
        std::filesystem::current_path(drive.root());
        // A test that fails while the disk is write-protected ends before lifting the protection
        // itself.
        if (disk) disk->setReadOnly(false);
        disk.reset();
    }

    // Names of the temporary files a copy left anywhere on the drive.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        // The whole drive is searched, since a copy may leave its file beside any target: in the
        // root, in WINDOWS or in a set. Full paths are returned so that a failed comparison shows
        // where.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.drive()))
            if (entry.path().filename().string().starts_with(".vistrel-")) names.push_back(entry.path().string());
        return names;
    }
    // Each message as "title|text", in order.
    std::vector<std::string> told() const {
        std::vector<std::string> out;
        for (const MessageRequest& m : dialogs->messages) out.push_back((m.title + "|" + m.text).toStdString());
        return out;
    }
    // A missing file reads as "<missing>", so a lost screen fails the comparison like a changed
    // one.
    std::string screenIn(const std::string& relative) const { return TestDrive::read(drive.lib(relative)); }

    std::unique_ptr<SmallDisk> disk;
};

TEST_F(SmallDiskTest, FullDiskSetAsCurrentKeepsEveryOldScreenWholeAndSaysWhy) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    start();
    click("Set\\");
    // The argument is the room left free, not the amount written: 129078 / 2 = 64539 bytes.
    disk->fill(kScreenBytes / 2);  // each copy stops half-way
    window->cmdSetCur_Click();

    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    EXPECT_EQ(installedPreviews(), (Seeds{400, 401, 402}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // One message for the one click, naming every screen.
    EXPECT_EQ(told(), (std::vector<std::string>{
                          "Vistrel|Not every screen could be changed.\n\n"
                          "The screen C:\\Vistrel\\Set\\logo.sys could not be installed.\n\n"
                          "copy c:\\logo.sys: No space left on device\n"
                          "The screen C:\\Vistrel\\Set\\logow.sys could not be installed.\n\n"
                          "copy C:\\WINDOWS\\logow.sys: No space left on device\n"
                          "The screen C:\\Vistrel\\Set\\logos.sys could not be installed.\n\n"
                          "copy C:\\WINDOWS\\logos.sys: No space left on device"}));

    // With room again the same click goes through.
    disk->unfill();
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
    // The count is still that of the first click, so the second one succeeded without a message.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(SmallDiskTest, FullDiskRandomizerStopsAtTheFirstCopyAndLeavesTheOldScreens) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    disk->fill(kScreenBytes / 2);
    // Set is the only set besides the Originals, so the random choice is settled and the message
    // can be compared whole. Unlike the button, which tries all three screens, the program ends at
    // the first failure with status 1.
    const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: cannot copy C:\\Vistrel\\Set\\logo.sys to C:\\logo.sys: No space left on device\n");
    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(SmallDiskTest, FullDiskNewSetTakesBackAHalfMadeSetAndReplacesNothingOfTheDefault) {
    makeOriginals();
    makeDefault();
    installAll();
    // The pictures lie on the small disk too, so they are written before it is filled. Their
    // seeds, 500 to 502, occur nowhere else.
    for (int slot = 0; slot < 3; ++slot) drive.screen(drive.drive() / "pics" / ("slot" + std::to_string(slot) + ".bmp"), 500 + slot);
    start();
    const auto choose = [&](frmNewSet& dialog) {
        for (int slot = 0; slot < 3; ++slot) {
            // The answer is queued first, because the click asks for a file and takes it at once.
            dialogs->answerFile(QString("C:\\pics\\slot%1.bmp").arg(slot));
            dialog.cmdSelectLogos_Click(slot);
        }
    };

    // Room for one screen: the first copy goes in, the second stops half-way.
    disk->fill(kScreenBytes + kScreenBytes / 2);
    // Measured after the fill, at about 193617 bytes. The first copy uses 129078 of them, so
    // finding the same figure after the failure shows that the finished screen was removed as well
    // as the half one.
    const std::size_t roomBefore = disk->freeBytes();
    frmNewSet dialog(*values, drive.fs(), *dialogs, window.get());
    choose(dialog);
    dialog.txtSetName->setText("Sunsets");
    dialog.cmdOK_Click();
    EXPECT_EQ(told(), std::vector<std::string>{
                          "Vistrel|The screen C:\\pics\\slot1.bmp could not be copied into C:\\Vistrel\\Sunsets; "
                          "nothing was made.\n\ncopy logow.sys: No space left on device"});
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Sunsets")));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(disk->freeBytes(), roomBefore);
    // The copies name their target without a folder (logow.sys), so they depend on the current
    // directory; a failed run has to leave it at the library again.
    EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");

    // No room at all: the Default set keeps its three screens.
    disk->fill(0);
    // With this target the next dialog replaces screens in an existing set, so its message ends in
    // "nothing was changed" instead of "nothing was made".
    values->TargetGroup = "Default";
    frmNewSet defaultDialog(*values, drive.fs(), *dialogs, window.get());
    choose(defaultDialog);
    defaultDialog.cmdOK_Click();
    EXPECT_EQ(told().back(), "Vistrel|The screen C:\\pics\\slot0.bmp could not be copied into C:\\Vistrel\\Default; "
                             "nothing was changed.\n\ncopy logo.sys: No space left on device");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(screenIn(std::string("Default/") + (slot == 0 ? "logo.sys" : slot == 1 ? "logow.sys" : "logos.sys")),
                  TestDrive::screenBytes(200 + slot));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(SmallDiskTest, FullDiskACustomizedColourThatCannotBeSavedLeavesTheSettingsFileAsItWas) {
    makeOriginals();
    // The comment line and the CRLF line ends are there to show that the file is not rewritten in
    // another form.
    const std::string settings = "[Colors]\r\nHeadings=255\r\n; kept as written\r\n";
    drive.file(drive.lib("logo.ini"), settings);
    start();
    disk->fill(0);
    // 65280 is 255 * 256: green 255, red and blue 0. The window takes the colour even though
    // saving it fails.
    dialogs->answerColour(65280);
    window->mnuCustomizeColorsBackground_Click();
    EXPECT_EQ(window->surface->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(withoutOriginalsDrive(TestDrive::read(drive.lib("logo.ini"))), settings);
    // Told once: taking out the picture key that was never there writes nothing.
    EXPECT_EQ(told(), std::vector<std::string>{
                          "Vistrel|Your choice could not be kept for the next start; it lasts until Vistrel closes."
                          "\n\nwrite C:\\Vistrel\\logo.ini: No space left on device"});
}

TEST_F(SmallDiskTest, FullDiskRemoveGroupAndMoveSetLeaveEverySetWholeWhereItWas) {
    makeOriginals();
    drive.group("G");
    makeSet("G/Alps", {0, 1, 2});
    makeSet("G/Beach", {0, 1, 2});
    makeSet("Sun", {0, 1, 2});
    installAll();
    start();
    const auto whole = [&](const std::string& set) {
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(screenIn(set + "/" + slotFile(slot)), TestDrive::screenBytes(100 + slot))
                << set << " slot " << slot;
    };

    // Room for one screen and a half: each move stops at its second screen.
    disk->fill(kScreenBytes + kScreenBytes / 2);
    click("G\\");
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoRemGroup_Click();
    whole("G/Alps");
    whole("G/Beach");
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Alps")));
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Beach")));
    // Without its group.txt the folder would no longer be marked as a group, so this file has to
    // outlast a removal that did not finish.
    EXPECT_TRUE(std::filesystem::exists(drive.lib("G/group.txt")));
    // The sets are taken in the order the folder lists them.
    const std::string report = told().back();
    EXPECT_TRUE(report.starts_with("Vistrel|The group could not be removed completely.\n\n")) << report;
    // Beach reaches its second screen only if Alps has given back its room. Had the copied
    // logo.sys of Alps stayed, 64539 bytes would be left and Beach would stop at logo.sys. Each
    // line is looked for by itself because the order of the sets is not fixed.
    for (const char* line : {"\ncopy C:\\Vistrel\\Alps\\logow.sys: No space left on device\n",
                             "\ncopy C:\\Vistrel\\Beach\\logow.sys: No space left on device\n"})
        EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("\nC:\\Vistrel\\G was left in place: it still holds Alps, Beach.")) << report;

    click("Sun\\");
    frmMoveSet move(*values, drive.fs(), *dialogs, window.get());
    move.show();
    // The first child of the first top node is the group G, as the target path in the message
    // below shows.
    move.TreeView1->setCurrentIndex(move.TreeView1->nodes().index(0, 0, move.TreeView1->nodes().index(0, 0)));
    move.TreeView1_Click();
    move.cmdSelect_Click();
    whole("Sun");
    EXPECT_FALSE(std::filesystem::exists(drive.lib("G/Sun")));
    EXPECT_EQ(told().back(), "Vistrel|The set could not be moved.\n\n"
                             "copy C:\\Vistrel\\G\\Sun\\logow.sys: No space left on device");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // With room again both go through.
    disk->unfill();
    window->Form_Activate();
    click("G\\");
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoRemGroup_Click();
    whole("Alps");
    whole("Beach");
    EXPECT_FALSE(std::filesystem::exists(drive.lib("G")));
}

TEST_F(SmallDiskTest, AWriteProtectedDriveKeepsItsScreensAndTheProgramGoesOn) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    // Done before the disk is protected, when permissions can still be changed. It gives the click
    // on the set a screen that it would have to make writable.
    std::filesystem::permissions(installed(1), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    ASSERT_TRUE(disk->setReadOnly(true));
    start();
    EXPECT_EQ(installedPreviews(), (Seeds{400, 401, 402}));
    click("Set\\");  // cannot make the installed screens writable, and says nothing of it
    EXPECT_EQ(previews(), (Seeds{100, 101, 102}));
    window->cmdSetCur_Click();
    window->cmdRestore_Click();

    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    EXPECT_EQ(installedPreviews(), (Seeds{400, 401, 402}));
    // Each button is refused once, before anything is written.
    const std::string refused = "Vistrel|The screen c:\\logo.sys cannot be replaced, so nothing was installed.\n\n"
                                "copy c:\\logo.sys: Read-only file system";
    // One refusal from Set as current and one from Restore. Each names only the first screen,
    // where a full disk gives a list of all three.
    const std::vector<std::string> expected = {refused, refused};
    EXPECT_EQ(told(), expected);

    // Writable again, the same buttons work.
    ASSERT_TRUE(disk->setReadOnly(false));
    click("Set\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
    // No message was added to the two refusals.
    EXPECT_EQ(told().size(), expected.size());
}

}  // namespace
