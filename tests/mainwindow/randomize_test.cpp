/*
 * Triggers the randomize menu item of the main window and checks what a click leaves on a test
 * drive: a Startup shortcut, a desktop autostart entry, the check mark and any error message. A
 * test arranges folders, calls start(), triggers the item and reads the files back from the host
 * disk. Switching on succeeds as a whole or not at all, and a shortcut that cannot be deleted
 * keeps the switch on. One test runs the log-on program itself, and the last checks the quoting of
 * the entry's text without a window.
 */
#include "platform/fs/ProfileFormat.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/ReadOnlyFolder.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class Randomize : public MainWindowTest {
public:
    // In its messages the window calls this folder C:\WINDOWS\Start Menu\Programs\Startup; on the
    // host it is the startup folder under the drive's root.
    std::filesystem::path shortcut() const { return drive.root() / "startup" / "Shufflewick.lnk"; }
    std::filesystem::path autostart() const { return drive.root() / "autostart" / "vistrel-startup.desktop"; }
};

TEST_F(Randomize, SwitchingOnMakesTheShortcutAndTheAutostartEntry) {
    // With an Originals entry already there, start-up saves no screens and shows no notice about
    // it, so the message list holds just what the click adds.
    drive.folder(drive.lib("Originals"));
    start();
    // A mark already set would turn the click below into a switch-off, so the test stops here if
    // it is.
    ASSERT_FALSE(window->mnuLogoRandomize->isChecked());
    window->mnuLogoRandomize->trigger();

    EXPECT_TRUE(window->mnuLogoRandomize->isChecked());
    const std::string link = TestDrive::read(shortcut());
    EXPECT_EQ(fs::profileValue(link, "Shortcut", "Target"), "C:\\Vistrel\\Randomizer.exe");
    EXPECT_EQ(fs::profileValue(link, "Shortcut", "Arguments"), "");
    EXPECT_EQ(fs::profileValue(link, "Shortcut", "WorkingDirectory"), "C:\\Vistrel\\");
    const std::string entry = TestDrive::read(autostart());
    // Exec is a command line, so the path stands in quotes; TryExec is a plain path and takes
    // none.
    EXPECT_EQ(fs::profileValue(entry, "Desktop Entry", "Exec"), "\"" + std::string(VISTREL_LOGON) + "\"");
    EXPECT_EQ(fs::profileValue(entry, "Desktop Entry", "TryExec"), VISTREL_LOGON);
    EXPECT_TRUE(dialogs->messages.empty());

    window->mnuLogoRandomize->trigger();
    EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
    EXPECT_FALSE(std::filesystem::exists(shortcut()));
}

TEST_F(Randomize, TheMarkDecidesWhatAClickDoes) {
    drive.folder(drive.lib("Originals"));
    start();
    // Made by hand since the window was activated: the click does nothing.
    drive.file(shortcut(), "[Shortcut]\nTarget=C:\\elsewhere.exe\n");
    window->mnuLogoRandomize->trigger();
    EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
    EXPECT_EQ(TestDrive::read(shortcut()), "[Shortcut]\nTarget=C:\\elsewhere.exe\n");
    // Activation reads the mark afresh from the disk. A shortcut of this name counts as on even
    // though its target is another program.
    window->Form_Activate();
    EXPECT_TRUE(window->mnuLogoRandomize->isChecked());

    // Removed by hand while on: the click only takes the mark away.
    std::filesystem::remove(shortcut());
    window->mnuLogoRandomize->trigger();
    EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Randomize, SwitchingOnIsAllOrNothing) {
    // Either part failing leaves neither the shortcut nor a new autostart
    // entry, the switch off, and the host's reason in the message.
    const struct {
        const char* name;
        std::filesystem::path blocked;  // a file where this folder should be
        std::string reason;
    } cases[] = {
        {"the shortcut cannot be made", "startup", "write C:\\WINDOWS\\Start Menu\\Programs\\Startup\\Shufflewick.lnk: "},
        {"the autostart entry cannot be written", "autostart", "write autostart entry "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last round's blocking file has to go, or the second case would fail at the shortcut
        // and never test the autostart entry.
        std::filesystem::remove_all(drive.root() / "startup");
        std::filesystem::remove_all(drive.root() / "autostart");
        drive.folder(drive.lib("Originals"));
        drive.file(drive.root() / c.blocked);
        start();
        window->mnuLogoRandomize->trigger();

        EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
        EXPECT_FALSE(std::filesystem::is_regular_file(shortcut()));
        EXPECT_FALSE(std::filesystem::is_regular_file(autostart()));
        // The list is not cleared between rounds, so a count of one relies on start() beginning
        // with an empty list.
        ASSERT_EQ(dialogs->messages.size(), 1u);
        const std::string text = dialogs->messages[0].text.toStdString();
        EXPECT_TRUE(text.starts_with("Random sets at log-on could not be switched on.\n\n" + c.reason)) << text;
        // A plain file stands where a folder is needed, so the host reports that a part of the
        // path is not a directory.
        EXPECT_TRUE(text.ends_with(": Not a directory")) << text;
        // The next click tries again: nothing was left behind that reads as on.
        window->Form_Activate();
        EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
    }
}

// A desktop entry holds one key a line: a runner whose path holds a line
// break would write a second Exec line of its choosing.
TEST_F(Randomize, ARunnerPathWithAControlCharacterIsRefused) {
    drive.folder(drive.lib("Originals"));
    start();
    // The three folders hold a line feed, a carriage return and a tab. The tab could not start a
    // new line, yet it is refused as well.
    for (const char* folder : {"bin\nExec=/bin/false", "bin\r", "tab\there"}) {
        SCOPED_TRACE(folder);
        // One window serves the whole loop, so the previous round's message must be dropped before
        // counting.
        dialogs->messages.clear();
        window->logonSetup.runner = drive.root() / folder / "vistrel-logon";
        window->mnuLogoRandomize->trigger();

        EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
        EXPECT_FALSE(std::filesystem::exists(shortcut()));
        EXPECT_FALSE(std::filesystem::exists(autostart()));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text.toStdString(),
                  "Random sets at log-on could not be switched on.\n\nwrite autostart entry " + autostart().string() +
                      ": the path of vistrel-logon holds a line break or another control character, which an "
                      "autostart entry cannot hold");
    }
}

TEST_F(Randomize, AShortcutThatCannotBeDeletedLeavesTheSwitchOn) {
    drive.folder(drive.lib("Originals"));
    start();
    window->mnuLogoRandomize->trigger();
    ASSERT_TRUE(window->mnuLogoRandomize->isChecked());
    {
        // On the host, deleting a file takes write permission on its folder, so locking the folder
        // is enough. The block ends the lock before the checks and the drive's own clean-up.
        ReadOnlyFolder locked(drive.root() / "startup");
        if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
        window->mnuLogoRandomize->trigger();
    }
    EXPECT_TRUE(window->mnuLogoRandomize->isChecked());
    EXPECT_TRUE(std::filesystem::is_regular_file(shortcut()));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const std::string text = dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(text.starts_with("Random sets at log-on could not be switched off.\n\n"
                                 "delete C:\\WINDOWS\\start menu\\programs\\startup\\Shufflewick.lnk: "))
        << text;
    // The message ends with the host's reason. "Success" there would mean the error code was lost
    // before the text was made.
    EXPECT_FALSE(text.ends_with("Success")) << text;
}

TEST_F(Randomize, LoggingOnRunsRandomizerInTheLibrary) {
    makeOriginals();
    // This is the one set besides Originals, so the random choice has a single outcome, 100 to
    // 102, and the test can expect it exactly.
    makeSet("Only", {0, 1, 2});
    installAll();
    start();
    window->mnuLogoRandomize->trigger();
    ASSERT_TRUE(window->mnuLogoRandomize->isChecked());

    // What the desktop does at log-on: start the autostart entry's program.
    ProgramRun logon = runProgram(drive, VISTREL_LOGON, drive.root());
    EXPECT_EQ(logon.status, 0) << logon.err;
    EXPECT_EQ(logon.err, "");
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{100, 101, 102}));

    // Switched off, the next log-on runs nothing.
    window->mnuLogoRandomize->trigger();
    // Puts 400 to 402 back over the screens the first log-on installed; without this a run that
    // did nothing could not be told from one that chose the set again.
    installAll();
    logon = runProgram(drive, VISTREL_LOGON, drive.root());
    EXPECT_EQ(logon.status, 0);
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{400, 401, 402}));
}

TEST(AutostartEntry, QuotesTheRunnerAsDesktopEntriesRequire) {
    // Exec is escaped twice: once inside the quotes, then again as a desktop entry string, which
    // doubles each backslash. So $ becomes \$ and then \\$, and one backslash becomes two and then
    // four; % is written %% because a single one starts a field code. TryExec gets the string step
    // alone, so one backslash becomes two and $ stays as it is. The values compared are the raw
    // text of the entry.
    const struct {
        const char* runner;
        const char* exec;
        const char* tryExec;
    } cases[] = {
        {"/opt/vistrel/vistrel-logon", R"("/opt/vistrel/vistrel-logon")", "/opt/vistrel/vistrel-logon"},
        {"/home/me/my apps/vistrel-logon", R"("/home/me/my apps/vistrel-logon")", "/home/me/my apps/vistrel-logon"},
        {"/x/$HOME`a`\"b\"\\c%d/run", R"("/x/\\$HOME\\`a\\`\\"b\\"\\\\c%%d/run")", R"(/x/$HOME`a`"b"\\c%d/run)"},
    };
    for (const auto& c : cases) {
        const std::string entry = autostartEntryText(c.runner);
        EXPECT_EQ(fs::profileValue(entry, "Desktop Entry", "Exec"), c.exec) << c.runner;
        EXPECT_EQ(fs::profileValue(entry, "Desktop Entry", "TryExec"), c.tryExec) << c.runner;
    }
}

}  // namespace
