// What Vistrel remembers between runs, in the core: the round of draws
// without repeats, sets left out of random, the bounds of the history and of
// the screens kept for undo, and marks that follow a set when it moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "library/commands/DrawSettings.h"
#include "library/commands/GroupCommands.h"
#include "library/commands/Install.h"
#include "library/commands/MoveSet.h"
#include "library/commands/DeleteSet.h"
#include "library/commands/RandomInstall.h"
#include "library/commands/StartupScreen.h"
#include "library/commands/UndoInstall.h"
#include "library/state/StateFolder.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::TestDrive;
using vistrel::testing::testDriveValues;

namespace {

// The index is the slot number used throughout: a folder's start-up screen is slot 0, which is the
// only one the helpers below look at to name a set.
const char* const kNames[] = {"logo.sys", "logow.sys", "logos.sys"};

// A library whose sets each hold their own three screens, told apart by the
// installed start-up screen; Default and Originals for what a group lacks.
class Library {
public:
    // These seeds must stay clear of those that set() hands out. Sets take 10 to 12, 13 to 15 and
    // so on, so the 297th set would be the first to reach 900 and share a screen with Default.
    Library() {
        screens("Default", 900);
        screens("Originals", 950);
    }
    // Only the seed of slot 0 is recorded, because installedSet() compares nothing but the
    // start-up screen. The step of 3 leaves room for all three slots: the first set has 10, 11 and
    // 12, the second starts at 13.
    void set(const std::string& name) {
        screens(name, seed_);
        seeds_[seed_] = name;
        seed_ += 3;
    }
    void screens(const std::string& folder, unsigned seed) {
        for (int slot = 0; slot < 3; ++slot) drive.screen(drive.lib(folder + "/" + kNames[slot]), seed + slot);
    }
    // Deletes the folder directly, as a user might outside the program, so no command gets a
    // chance to update the round. The seed stays on record, and a removed set that was still
    // installed would be recognised by name.
    void remove(const std::string& name) { std::filesystem::remove_all(drive.lib(name)); }
    // The key is a path within the library with backslashes and one at its end, such as "G\\x\\",
    // unlike the names with forward slashes that set() takes. A failed ASSERT here leaves only
    // this helper; the test goes on.
    void leaveOut(const std::string& key, bool out = true) {
        ASSERT_TRUE(setLeftOut(drive.fs(), values.IniPath, key, out));
    }
    // The set whose start-up screen is installed, "(fall-back)" for the Default's.
    std::string installedSet() {
        const std::string bytes = TestDrive::read(drive.drive() / "logo.sys");
        for (const auto& [seed, name] : seeds_)
            if (bytes == TestDrive::screenBytes(seed)) return name;
        // Default's screen shows up when the entry drawn has no start-up screen of its own, as
        // with a group. "(other)" covers whatever was there before the first install.
        return bytes == TestDrive::screenBytes(900) ? "(fall-back)" : "(other)";
    }
    // One Randomizer run; the set it installed, and the key drawn.
    std::pair<std::string, std::string> run(float r) {
        RandomRun ran;
        // The random source returns the same r however often it is asked, so the caller decides
        // the draw. The "test" in InstallAsk is the name that history entries and refusals later
        // show.
        const InstallDone done =
            randomInstall(drive.fs(), testDriveValues(), drive.stateHome(), InstallAsk("test"), [r] { return r; }, ran);
        EXPECT_TRUE(done.installedAll()) << (done.refused ? done.refused->text() : "a slot failed");
        // The streamed message is evaluated only when the expectation fails, which is when
        // afterwards has an element; front() is therefore never called on an empty list.
        EXPECT_TRUE(done.afterwards.empty()) << done.afterwards.front().text();
        return {installedSet(), ran.entry};
    }
    InstallState state() { return StateFolder::peek(drive.fs(), values, drive.stateHome()).value(); }

    TestDrive drive;
    ProgramValues values = testDriveValues();

private:
    unsigned seed_ = 10;
    std::map<unsigned, std::string> seeds_;
};

// Installed sets are collected in a multiset over all steps of a case, which leaves the order
// within a round free but fixes how often each set comes.
TEST(NoRepeats, EachSetOnceARoundAcrossAddedRemovedAndLeftOutSets) {
    // Runs in steps: before each step the library changes; the sets each
    // step installs, in any order, are given.
    struct Step {
        std::vector<std::string> add, remove, leaveOut;
        int runs;
    };
    // The totals follow from whole rounds. Six runs with only A and C in the draw make three
    // rounds of two, so each comes three times. With the group G there are four entries, x, y, S
    // and G itself, and drawing G installs Default's screens, hence "(fall-back)".
    const struct {
        const char* label;
        std::vector<std::string> sets;
        std::vector<Step> steps;
        std::multiset<std::string> installed;
    } cases[] = {
        {"N runs over N sets", {"A", "B", "C", "D"}, {{{}, {}, {}, 4}}, {"A", "B", "C", "D"}},
        {"two rounds", {"A", "B", "C"}, {{{}, {}, {}, 6}}, {"A", "A", "B", "B", "C", "C"}},
        {"a set added during the round joins it", {"A", "B", "C"}, {{{}, {}, {}, 2}, {{"D"}, {}, {}, 2}},
         {"A", "B", "C", "D"}},
        {"sets in a group and the group itself are entries", {"G/x", "G/y", "S"}, {{{}, {}, {}, 4}},
         {"G/x", "G/y", "S", "(fall-back)"}},
        {"left-out sets never come", {"A", "B", "C", "D"}, {{{}, {}, {"B\\", "D\\"}, 6}},
         {"A", "A", "A", "C", "C", "C"}},
    };
    // Fixed seeds give different draws that are the same on each run of the test, so a failure can
    // be repeated from the seed in its message.
    for (unsigned seed : {1u, 2u, 3u}) {
        for (const auto& c : cases) {
            Library library;
            ASSERT_TRUE(setNoRepeats(library.drive.fs(), library.values.IniPath, true));
            for (const std::string& set : c.sets) library.set(set);
            // The label is a plain character pointer; without the std::string the comparison would
            // be of addresses, not of text.
            if (c.label == std::string("sets in a group and the group itself are entries"))
                library.drive.group("G");
            std::mt19937 random(seed);
            std::multiset<std::string> installed;
            for (const Step& step : c.steps) {
                for (const std::string& set : step.add) library.set(set);
                for (const std::string& key : step.leaveOut) library.leaveOut(key);
                // Shifting by 8 keeps 24 bits, as many as a float holds exactly, so the result
                // stays below 1. The largest, 16777215 / 16777216, is not rounded up, as it could
                // be with all 32 bits.
                for (int run = 0; run < step.runs; ++run)
                    installed.insert(library.run(float(random() >> 8) * 0x1p-24f).first);
            }
            EXPECT_EQ(installed, c.installed) << c.label << ", seed " << seed;
        }
    }
}

TEST(NoRepeats, RemovedSetsLeaveTheRoundAndANewRoundNeverBeginsWithTheLast) {
    Library library;
    ASSERT_TRUE(setNoRepeats(library.drive.fs(), library.values.IniPath, true));
    for (const char* set : {"A", "B", "C", "D"}) library.set(set);
    // r = 0 takes the first entry not yet drawn: the round's order shows.
    const std::string first = library.run(0.0f).first;
    // The removed set must be one not yet drawn, or the round would not get shorter. If A came
    // first, D goes, and the two runs that follow have to bring B and C.
    const std::string gone = first == "D" ? "C" : "D";
    library.remove(gone);
    std::set<std::string> round{first};
    for (int run = 0; run < 2; ++run) round.insert(library.run(0.5f).first);
    EXPECT_EQ(round.size(), 3u);
    EXPECT_FALSE(round.count(gone));

    // Two sets, many rounds: never the same set twice running.
    Library two;
    // With two sets the order is forced: the second run of a round must take the other set, and a
    // new round may not start with the one just installed. The eight runs, four rounds, therefore
    // alternate whatever r is. The first comparison is with an empty name and cannot fail.
    ASSERT_TRUE(setNoRepeats(two.drive.fs(), two.values.IniPath, true));
    two.set("A");
    two.set("B");
    std::string last;
    for (float r : {0.0f, 0.9f, 0.0f, 0.0f, 0.9f, 0.9f, 0.0f, 0.5f}) {
        const std::string now = two.run(r).first;
        EXPECT_NE(now, last) << "r = " << r;
        last = now;
    }
}

// Repeats are allowed here, so each run draws from both sets anew, and an r at either end of the
// range reaches a different one.
TEST(LeftOut, EverySetLeftOutDrawsFromAllAndTheHistorySaysSo) {
    Library library;
    library.set("A");
    library.set("B");
    library.leaveOut("A\\");
    library.leaveOut("B\\");
    std::set<std::string> seen;
    for (float r : {0.0f, 0.9f}) seen.insert(library.run(r).first);
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B"}));
    const InstallState state = library.state();
    ASSERT_EQ(state.history.size(), 2u);
    // Entries are stored oldest first, so back() is the run just made.
    EXPECT_EQ(state.history.back().note, "Every set was left out of random, so all were drawn from.");
}

TEST(LeftOut, WithNothingLeftOutAndRepeatsAllowedTheDrawIsThePlainOne) {
    for (float r : {0.0f, 0.3f, 0.5f, 0.99f}) {
        Library library;
        for (const char* set : {"A", "B", "C", "D", "E"}) library.set(set);
        ProgramValues values = testDriveValues();
        RandomRun ran;
        (void)randomInstall(library.drive.fs(), values, library.drive.stateHome(), InstallAsk("test"), [r] { return r; }, ran);
        // This scan has to come before the next line: it is what fills SetList and SetCount in the
        // local values.
        ASSERT_TRUE(ScanSetList(library.drive.fs(), values).leftOut == 0);
        // pickPosition counts from 1, SetList from 0.
        EXPECT_EQ(ran.entry, values.SetList[pickPosition(values.SetCount, r) - 1]) << "r = " << r;
    }
}

TEST(LeftOut, MarksFollowMovedSetsAndGoWithDeletedOnes) {
    Library library;
    for (const char* set : {"Sun", "Moon", "Star", "H/Beach", "H/Snow", "Old/Rain"}) library.set(set);
    library.drive.group("G");
    library.drive.group("H");
    library.drive.group("Old");
    for (const char* key : {"Sun\\", "Moon\\", "H\\Beach\\", "H\\", "Old\\", "Old\\Rain\\"}) library.leaveOut(key);
    fs::FileSystem& fs = library.drive.fs();
    const std::string& root = library.values.LibraryRoot;

    // These commands return something only when they refuse, so EXPECT_FALSE means that the change
    // was made.
    EXPECT_FALSE(moveSet(fs, root, "Sun\\", "G\\"));
    const Trash trash(library.drive.dataHome());
    EXPECT_FALSE(deleteSet(fs, root, "Moon\\", &trash));
    EXPECT_FALSE(removeGroup(fs, root, "H\\"));
    EXPECT_FALSE(deleteGroup(fs, root, "Old\\", &trash));

    const DrawSettings marks = readDrawSettings(fs, library.values.IniPath);
    // Sun's mark moved into G with it. Removing the group H put Beach at the top level with its
    // mark, while H's own mark went; Snow had none and gains none. Moon, Old and Rain were
    // deleted, and their marks with them. Keys are read back in lower case.
    EXPECT_EQ(marks.leftOut, (std::unordered_set<std::string>{"g\\sun\\", "beach\\"}));
    // A new folder of a deleted set's name starts in the draw.
    library.set("Moon");
    EXPECT_FALSE(readDrawSettings(fs, library.values.IniPath).isLeftOut("Moon\\"));
}

TEST(History, BoundedAndUndoableAsFarAsTheScreensAreKept) {
    Library library;
    // Five installs more than can be undone, so that the oldest ones have lost their screens by
    // the time the undos reach them.
    const int installs = int(kUndoLimit) + 5;
    for (int i = 0; i < installs; ++i) library.set("S" + std::to_string(i));
    fs::FileSystem& fs = library.drive.fs();
    for (int i = 0; i < installs; ++i)
        EXPECT_TRUE(installSet(fs, library.values, library.drive.stateHome(), InstallAsk("test"), "S" + std::to_string(i) + "\\")
                        .installedAll());
    // Each install replaced three screens of its own: only the undoable ones are kept.
    const auto screens = library.drive.stateHome() / "vistrel";
    std::size_t kept = 0;
    // The search is recursive because the folder between "vistrel" and "screens" has a name the
    // test does not know. Each comparison adds 0 or 1.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(screens))
        kept += entry.path().parent_path().filename() == "screens";
    // Exact only because no two sets share a screen, so no kept file serves two entries.
    EXPECT_EQ(kept, 3 * kUndoLimit);

    for (std::size_t undo = 0; undo < kUndoLimit; ++undo) {
        const InstallDone done = undoInstall(fs, library.values, library.drive.stateHome(), InstallAsk("test"));
        ASSERT_FALSE(done.refused) << undo << ": " << done.refused->text();
        // The first undo brings back the set before the newest. The last, with undo at kUndoLimit
        // - 1, gives installs - 1 - kUndoLimit, which is S4.
        EXPECT_EQ(library.installedSet(), "S" + std::to_string(installs - 2 - int(undo)));
    }
    const InstallDone beyond = undoInstall(fs, library.values, library.drive.stateHome(), InstallAsk("test"));
    ASSERT_TRUE(beyond.refused);
    // Next in line is the install of S4 itself, whose replaced screens are gone. Only 40
    // characters are compared, because the time of the install follows and differs on each run.
    EXPECT_EQ(beyond.refused->heading.substr(0, 40), "The screens from before test of S4 at 20");
    // Every undo since the last install can be redone, back to the newest install.
    for (std::size_t redo = 0; redo < kUndoLimit; ++redo) {
        const InstallDone done = redoInstall(fs, library.values, library.drive.stateHome(), InstallAsk("test"));
        ASSERT_FALSE(done.refused) << redo << ": " << done.refused->text();
        // Redoing starts from S4, so the first step gives S5 and the last S(installs - 1), the
        // newest; the redo after that has nothing left and is refused.
        EXPECT_EQ(library.installedSet(), "S" + std::to_string(installs - int(kUndoLimit) + int(redo)));
    }
    EXPECT_TRUE(redoInstall(fs, library.values, library.drive.stateHome(), InstallAsk("test")).refused);

    // The history itself keeps its last entries only.
    for (std::size_t i = 0; i < kHistoryLimit; ++i)
        EXPECT_TRUE(installSet(fs, library.values, library.drive.stateHome(), InstallAsk("again"), "S0\\").installedAll());
    const InstallState state = library.state();
    EXPECT_EQ(state.history.size(), kHistoryLimit);
    // Exactly kHistoryLimit installs were made by "again", so even the oldest entry left must be
    // one of them.
    EXPECT_EQ(state.history.front().by, "again");
}

TEST(History, WhatAWriteCutShortLeftIsGoneAfterTheNextInstall) {
    Library library;
    library.set("A");
    library.set("B");
    fs::FileSystem& fs = library.drive.fs();
    ASSERT_TRUE(installSet(fs, library.values, library.drive.stateHome(), InstallAsk("test"), "A\\").installedAll());
    // The first install creates this folder; it is found by its state.txt, as its name is not
    // known here.
    std::filesystem::path folder;
    for (const auto& entry : std::filesystem::directory_iterator(library.drive.stateHome() / "vistrel"))
        if (std::filesystem::exists(entry.path() / "state.txt")) folder = entry.path();
    ASSERT_FALSE(folder.empty());
    // As a kill in the middle of keeping a screen and of writing the state leaves them.
    library.drive.file(folder / "screens" / (std::string(64, 'b') + ".writing"), "half a screen");
    library.drive.file(folder / "state.txt.writing", "vistrel-state 1\ninst");

    ASSERT_TRUE(installSet(fs, library.values, library.drive.stateHome(), InstallAsk("test"), "B\\").installedAll());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().ends_with(".writing")) left.push_back(entry.path().filename().string());
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the names left behind.
    EXPECT_EQ(left, std::vector<std::string>{});
    // Both installs are there, so the unfinished state file was not read in place of the whole
    // one.
    EXPECT_EQ(library.state().history.size(), 2u);
}

// The start-up screen's switch among installs: each undo takes back one
// change, MSDOS.SYS or screens, in the order they were made, and passes over
// one whose MSDOS.SYS is as it was before already.
TEST(History, SwitchesOfTheStartUpScreenAreUndoneInTurnWithTheInstalls) {
    Library library;
    library.set("S0");
    library.set("S1");
    fs::FileSystem& fs = library.drive.fs();
    const auto home = library.drive.stateHome();
    const std::filesystem::path msdosSys = library.drive.drive() / "MSDOS.SYS";
    const std::string on = "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\n";
    const std::string off = "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\nLogo=0\r\n";
    library.drive.file(msdosSys, on);
    // Only the exact bytes of `off` count as off, which also checks that the switch adds its one
    // line and changes nothing else.
    auto now = [&] { return library.installedSet() + (TestDrive::read(msdosSys) == off ? " off" : " on"); };
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns a
    // string.
    auto undo = [&] {
        const InstallDone done = undoInstall(fs, library.values, home, InstallAsk("test"));
        EXPECT_FALSE(done.refused) << done.refused->text();
        return now();
    };
    auto redo = [&] {
        const InstallDone done = redoInstall(fs, library.values, home, InstallAsk("test"));
        EXPECT_FALSE(done.refused) << done.refused->text();
        return now();
    };

    ASSERT_TRUE(installSet(fs, library.values, home, InstallAsk("test"), "S0\\").installedAll());
    ASSERT_TRUE(setStartupScreen(fs, library.values, home, InstallAsk("test"), false).installedAll());
    ASSERT_TRUE(installSet(fs, library.values, home, InstallAsk("test"), "S1\\").installedAll());
    // Three changes are on record: S0, the switch, S1. Two undos take back S1 and then the switch,
    // and two redos put them back in the order they were made.
    EXPECT_EQ(now(), "S1 off");
    EXPECT_EQ(undo(), "S0 off");
    EXPECT_EQ(undo(), "S0 on");
    EXPECT_EQ(redo(), "S0 off");
    EXPECT_EQ(redo(), "S1 off");

    // Turned on by hand since: the switch's change has nothing left to undo.
    library.drive.file(msdosSys, on);
    EXPECT_EQ(undo(), "S0 on");
    EXPECT_EQ(undo(), "(other) on") << "the first install undone, past the switch";
    // Entry 1 is the switch, the second change made. Passing over it still marks it undone.
    const InstallState state = library.state();
    EXPECT_EQ(state.history[1].note, "Start-up screen turned off");
    EXPECT_TRUE(state.history[1].undone);
}

// Kept MSDOS.SYS files count with the screens, and go with their entries.
TEST(History, TheMsDosSysKeptForUndoIsBoundedWithTheScreens) {
    Library library;
    fs::FileSystem& fs = library.drive.fs();
    const auto home = library.drive.stateHome();
    const std::filesystem::path msdosSys = library.drive.drive() / "MSDOS.SYS";
    const int changes = int(kUndoLimit) + 3;
    for (int i = 0; i < changes; ++i) {
        // A file of its own each time, so that no kept copy is shared.
        library.drive.file(msdosSys, "[Paths]\r\nWinDir=C:\\WINDOWS\r\n;" + std::to_string(i) + "\r\n");
        ASSERT_TRUE(setStartupScreen(fs, library.values, home, InstallAsk("test"), false).installedAll()) << i;
    }
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home / "vistrel"))
        kept += entry.path().parent_path().filename() == "screens";
    // A switch keeps one file, MSDOS.SYS, where an install keeps three screens, so the count is
    // not multiplied here.
    EXPECT_EQ(kept, kUndoLimit);

    for (std::size_t undo = 0; undo < kUndoLimit; ++undo) {
        const InstallDone done = undoInstall(fs, library.values, home, InstallAsk("test"));
        ASSERT_FALSE(done.refused) << undo << ": " << done.refused->text();
        // The number in the file's last line tells which copy came back: changes - 1 at the first
        // undo, 3 at the last. The copies numbered 0 to 2 are no longer kept.
        EXPECT_EQ(TestDrive::read(msdosSys), "[Paths]\r\nWinDir=C:\\WINDOWS\r\n;" + std::to_string(changes - 1 - int(undo)) +
                                                 "\r\n");
    }
    const InstallDone beyond = undoInstall(fs, library.values, home, InstallAsk("test"));
    ASSERT_TRUE(beyond.refused);
    // No "of" and set name here, as a switch installs no set. Checking the start and the end
    // separately leaves out the time between them.
    EXPECT_TRUE(beyond.refused->heading.starts_with("The screens from before test at 20")) << beyond.refused->heading;
    EXPECT_TRUE(beyond.refused->heading.ends_with(" are no longer kept, so it cannot be undone.")) << beyond.refused->heading;
}

TEST(History, StateFileFormatRoundTripsAndRefusesDamage) {
    InstallState state;
    // The names contain what the format itself uses: a tab separates fields, a line break ends a
    // record and a percent sign starts an escape. Written unescaped, they would break the line
    // apart.
    state.round = {"Tab\there\\", {"A\\", "Line\nbreak\\", "100%\\"}};
    HistoryEntry entry;
    entry.time = 1700000000;
    entry.by = "vistrel install";
    entry.set = "G\\Moon";
    entry.outcome = InstallOutcome::Partial;
    entry.undone = true;
    entry.note = "The screen C:\\x could not be installed.";
    entry.before[0] = {ScreenBefore::Kind::Absent, "", {}};
    entry.before[1] = {ScreenBefore::Kind::Kept, std::string(64, 'a'), {false, true, true, true, false}};
    state.history.push_back(entry);
    // A change of the start-up screen's switch keeps the MSDOS.SYS it replaced too.
    HistoryEntry startup = entry;
    startup.note = "Start-up screen turned off";
    startup.extra = KeptFile{"c:\\MSDOS\t.SYS", {ScreenBefore::Kind::Kept, std::string(64, 'b'), {false, true, true, true, true}}};
    state.history.push_back(startup);
    const std::string text = formatState(state);
    const std::optional<InstallState> back = parseState(text);
    ASSERT_TRUE(back);
    // Comparing the text covers every field written at once; the checks below make sure that the
    // values come back unescaped, which equal text alone would not show.
    EXPECT_EQ(formatState(*back), text);
    EXPECT_EQ(back->round.drawn[1], "Line\nbreak\\");
    EXPECT_EQ(back->history[0].before, entry.before);
    EXPECT_FALSE(back->history[0].extra);
    ASSERT_TRUE(back->history[1].extra);
    EXPECT_EQ(back->history[1].extra->path, "c:\\MSDOS\t.SYS");
    EXPECT_EQ(back->history[1].extra->before, startup.extra->before);

    // A line as earlier versions wrote it, without the two fields at its end, reads as it did.
    const std::string older = "vistrel-state 1\ninstall\t1700000000\tinstalled\t0\tRandomizer\tSun\t\tnone\t-\t" +
                              std::string(64, 'c') + ":a\n";
    const std::optional<InstallState> old = parseState(older);
    ASSERT_TRUE(old);
    ASSERT_EQ(old->history.size(), 1u);
    EXPECT_FALSE(old->history[0].extra);
    EXPECT_EQ(old->history[0].before[2].hash, std::string(64, 'c'));
    // An entry without an extra file is written without the two end fields, so a line that lacked
    // them comes out byte for byte the same.
    EXPECT_EQ(formatState(*old), older);

    // Dropping the last character of `older` removes its line break, so the added fields belong to
    // the same record. The two end fields must come together and both be valid: a path alone, an
    // empty path with "none" and an unreadable screen are all refused. One bad line makes the
    // whole file unreadable, even after good ones.
    for (const std::string& damaged : std::vector<std::string>{std::string(), text.substr(0, text.size() - 5), "garbage\n",
                                      text + "install\t1\tinstalled\t0\tx\n", text + "drawn\t%zz\n",
                                      older.substr(0, older.size() - 1) + "\tc:\\MSDOS.SYS\n",
                                      older.substr(0, older.size() - 1) + "\t\tnone\n",
                                      older.substr(0, older.size() - 1) + "\tc:\\MSDOS.SYS\tnot-a-screen\n"})
        EXPECT_FALSE(parseState(damaged)) << damaged;
}

}  // namespace
