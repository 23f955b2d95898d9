// At log-on, a start-up program that fails is named on standard error (the
// journal) and shown to the user as a notification.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "platform/shell/LogonRunner.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Runs the start-up shortcuts of a temporary drive and checks three results of each run: the
// returned number, the text on the error stream and the recorded notifications. The fixture writes
// a drives.ini that maps C: and the StartUp folder into the drive's root, then points the XDG
// variables there for the programs it starts. A test writes its shortcuts and screens first and
// calls logOn last. Notifications are kept as comparable pairs, so whole lists can be checked at
// once.
struct Notification {
    std::string summary, body;
    bool operator==(const Notification&) const = default;
};

// Takes the place of a real notifier and keeps each call in the order it came.
class RecordingNotifier : public FailureNotifier {
public:
    void notify(const std::string& summary, const std::string& body) override { shown.push_back({summary, body}); }
    std::vector<Notification> shown;
};

// The programs the runner starts find the drive through drives.ini, as at a
// real log-on; the environment is put back afterwards.
class Logon : public ::testing::Test {
public:
    Logon() {
        const auto config = drive.root() / "config";
        drive.file(config / "vistrel" / "drives.ini",
                   "[Mounts]\nC:\\=" + drive.drive().string() + "\nC:\\WINDOWS\\Start Menu\\Programs\\StartUp=" +
                       (drive.root() / "startup").string() + "\n");
        // The old values must be saved before setenv replaces them. A variable that was not set
        // gets no entry here.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            if (const char* value = getenv(name)) saved.emplace_back(name, value);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", (drive.root() / "data").c_str(), 1);
    }
    // Both variables are removed first and only the saved ones set again, so one that was unset
    // before the test is unset after it, not left empty.
    ~Logon() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    void shortcut(const std::string& name, const std::string& text) { drive.file(drive.root() / "startup" / name, text); }
    // How the runner names a shortcut of the Startup folder: by its Linux path.
    std::string shownShortcut(const std::string& name) const { return (drive.root() / "startup" / name).string(); }

    // Returns what the runner returns, which in these tests equals the number of shortcuts that
    // failed: 2 when both are bad, 0 when all start well.
    int logOn() { return runStartupShortcuts(drive.fs(), programFolder, err, notifier); }

    TestDrive drive;
    std::vector<std::pair<std::string, std::string>> saved;
    const std::filesystem::path programFolder = std::filesystem::path(VISTREL_RANDOMIZER).parent_path();
    std::ostringstream err;
    RecordingNotifier notifier;
};

const std::string kRandomizerLink = "[Shortcut]\nTarget=C:\\Vistrel\\Randomizer.exe\nWorkingDirectory=C:\\Vistrel\\\n";

TEST_F(Logon, ARandomizerFailureIsShownInItsOwnWords) {
    // No set, no Default, no Originals: the first copy fails.
    shortcut("Shufflewick.lnk", kRandomizerLink);
    EXPECT_EQ(logOn(), 1);

    const std::string said =
        "Randomizer: cannot copy C:\\Vistrel\\originals\\logo.sys to C:\\logo.sys: No such file or directory";
    EXPECT_EQ(notifier.shown, (std::vector<Notification>{{"Vistrel: Shufflewick.lnk failed at log-on", said}}));
    // The journal gets the Randomizer's lines as it wrote them (the Originals
    // it saved first among them), then the runner's.
    EXPECT_EQ(err.str(), "Randomizer: Your current screen settings were saved as your original set.\n" + said +
                             "\nvistrel-logon: " + shownShortcut("Shufflewick.lnk") + ": exited with status 1\n");
}

TEST_F(Logon, ASuccessfulLogOnShowsNothing) {
    drive.screen(drive.lib("Set\\logo.sys"), 1);
    drive.screen(drive.lib("Set\\logow.sys"), 2);
    drive.screen(drive.lib("Set\\logos.sys"), 3);
    drive.folder(drive.lib("Originals"));
    shortcut("Shufflewick.lnk", kRandomizerLink);
    EXPECT_EQ(logOn(), 0);
    EXPECT_EQ(TestDrive::read(drive.drive() / "logo.sys"), TestDrive::screenBytes(1));
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(Logon, ShortcutsThatCannotBeStartedAreShownToo) {
    shortcut("a.lnk", "not a shortcut at all");
    shortcut("b.lnk", "[Shortcut]\nTarget=C:\\nothing.exe\n");
    // Names that would act on the terminal or split the journal's line.
    shortcut("c\x1b[2J.lnk", "[Shortcut]\nTarget=C:\\no\x07thing\x1b[31m.exe\n");
    EXPECT_EQ(logOn(), 3);
    std::vector<Notification> expected{
        {"Vistrel: a.lnk failed at log-on", "not a shortcut"},
        {"Vistrel: b.lnk failed at log-on", "start C:\\nothing.exe: no program of that name"},
        {"Vistrel: c<1B>[2J.lnk failed at log-on", "start C:\\no<07>thing<1B>[31m.exe: no program of that name"},
    };
    std::sort(notifier.shown.begin(), notifier.shown.end(),
              [](const Notification& x, const Notification& y) { return x.summary < y.summary; });
    EXPECT_EQ(notifier.shown, expected);
    EXPECT_NE(err.str().find("vistrel-logon: " + shownShortcut("a.lnk") + ": not a shortcut\n"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("vistrel-logon: " + shownShortcut("c<1B>[2J.lnk") +
                             ": start C:\\no<07>thing<1B>[31m.exe: no program of that name\n"),
              std::string::npos)
        << err.str();
}

// Writes a shell script and gives its owner the right to run it; without that right a start would
// fail for another reason than the one under test.
void executable(TestDrive& drive, const std::filesystem::path& file, const std::string& script) {
    drive.file(file, "#!/bin/sh\n" + script);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

TEST_F(Logon, AProgramInTheLibraryIsNeverRun) {
    // A screen pack could bring a file of the shortcut's target's name.
    const auto ran = drive.root() / "ran";
    // This file matches the shortcut's target apart from case. The installed Randomizer must run
    // in its place: the mark file stays absent and logo.sys still becomes screen 1.
    executable(drive, drive.library() / "RANDOMIZER.EXE", "touch '" + ran.string() + "'\n");
    executable(drive, drive.library() / "tool.sh", "touch '" + ran.string() + "'\n");
    drive.screen(drive.lib("Set\\logo.sys"), 1);
    drive.screen(drive.lib("Set\\logow.sys"), 2);
    drive.screen(drive.lib("Set\\logos.sys"), 3);
    shortcut("Shufflewick.lnk", kRandomizerLink);
    shortcut("tool.lnk", "[Shortcut]\nTarget=C:\\Vistrel\\tool.sh\nWorkingDirectory=C:\\Vistrel\\\n");
    EXPECT_EQ(logOn(), 1);
    EXPECT_FALSE(std::filesystem::exists(ran));
    EXPECT_EQ(TestDrive::read(drive.drive() / "logo.sys"), TestDrive::screenBytes(1));
    EXPECT_EQ(notifier.shown, (std::vector<Notification>{
                                  {"Vistrel: tool.lnk failed at log-on",
                                   "start C:\\Vistrel\\tool.sh: a program inside its working directory is not started"}}));
}

TEST_F(Logon, AProgramThatStaysInTheBackgroundHoldsNoOtherShortcut) {
    // A tray program: it starts something that outlives it and keeps its
    // error output open.
    executable(drive, drive.drive() / "tools" / "tray.sh", "(sleep 3; echo late >&2) >/dev/null &\necho started >&2\n");
    shortcut("a.lnk", "[Shortcut]\nTarget=C:\\tools\\tray.sh\nWorkingDirectory=C:\\Vistrel\\\n");
    EXPECT_EQ(logOn(), 0);
    EXPECT_EQ(err.str(), "started\n");
}

}  // namespace
