/*
 * Checks the random install on three levels: the position a draw picks, randomInstall called in
 * process, and the built program run in the library folder. Generated screens stand in for
 * pictures, and each source folder has its own seed, so the bytes found at an install path tell
 * which folder they came from. The in-process tests pass a fixed draw, change a library that
 * starts out the same way, then compare both the reported text and the three installed files. The
 * program tests keep a single set in the library, so their result does not depend on the draw.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>

#include "library/commands/RandomInstall.h"
#include "library/state/StateFolder.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::ProgramRun;
using vistrel::testing::TestDrive;
using vistrel::testing::testDriveValues;
using vistrel::testing::runProgram;

namespace {

// Seeds of the generated screens: a set, Default, Originals, and what is
// installed before the run.
constexpr unsigned kSet = 1, kDefault = 11, kOriginals = 21, kInstalled = 31;
// A marker and not a seed to generate from: expectInstalled tests for it before adding the slot
// number. It must stay clear of the real seeds, which reach 33 with their slots.
constexpr unsigned kMissing = 1000;  // no file there
// The largest float a draw below 1 can give. With one entry, adding 1 to it in float arithmetic
// lands halfway between two floats and rounds up to 2, a position past the end, so this is the
// value that shows a wrong order of adding and truncating.
const float kJustBelowOne = std::nextafter(1.0f, 0.0f);

// Indexed by slot number, the same order in which the seeds are counted and the expected results
// are listed.
const char* const kNames[] = {"logo.sys", "logow.sys", "logos.sys"};

// Screens seed + 0, 1, 2 in folder (relative to the library) for the slots given.
void screens(TestDrive& drive, const std::string& folder, unsigned seed, std::initializer_list<int> slots = {0, 1, 2}) {
    // The slot is added to the seed so that the three screens of one folder differ as well:
    // Default holds 11, 12 and 13, and a screen copied to the wrong slot would not match.
    for (int slot : slots) drive.screen(drive.lib(folder + "/" + kNames[slot]), seed + unsigned(slot));
}

// Slot 0 belongs in the root of the drive and the other two in WINDOWS below it, the host side of
// C:\logo.sys and C:\WINDOWS\logow.sys.
std::filesystem::path installed(TestDrive& drive, int slot) {
    return slot == 0 ? drive.drive() / "logo.sys" : drive.drive() / "WINDOWS" / kNames[slot];
}

// A random run as the Randomizer makes it: the refusal's heading, or the
// first failed copy as "cannot copy SOURCE to TARGET: reason"; "no failure".
std::string randomFailure(TestDrive& drive, const std::function<float()>& draw, int limit = kMaxSetCount) {
    InstallAsk ask("test");
    ask.makePlain = false;
    RandomRun run;
    const InstallDone done = randomInstall(drive.fs(), testDriveValues(), drive.stateHome(), ask, draw, run, limit);
    // A refusal concerns the run as a whole, so its heading is returned before the single slots
    // are looked at.
    if (done.refused) return done.refused->heading;
    for (int slot = 0; slot < 3; ++slot)
        if (const SlotDone& copy = done.screens[slot]; copy.error)
            return "cannot copy " + copy.source + " to " + testDriveValues().installPath(slot) + ": " + copy.error->reason;
    return "no failure";
}

// Slots hold 31, 32 and 33 before a run, so a slot that the run leaves alone can be told from one
// that it wrote.
void installOldScreens(TestDrive& drive) {
    for (int slot = 0; slot < 3; ++slot) drive.file(installed(drive, slot), TestDrive::screenBytes(kInstalled + slot));
}

// Each slot holds the screen seed + slot of the folder it was meant to come from.
void expectInstalled(TestDrive& drive, const std::array<unsigned, 3>& seeds, const std::string& label) {
    // The expected values are folder seeds without the slot: {kSet, kDefault, kInstalled} stands
    // for screens 1, 12 and 33. A file that is not there reads as "<missing>".
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(TestDrive::read(installed(drive, slot)),
                  seeds[slot] == kMissing ? "<missing>" : TestDrive::screenBytes(seeds[slot] + slot))
            << label << ", slot " << slot;
}

// The expected positions count from 1 and fit the whole part of count * r, plus 1: 2 * 0.4999 =
// 0.9998 gives 1, 2 * 0.5 = 1 gives 2, and 3 * 0.34 = 1.02 gives 2.
TEST(Randomizer, PositionCoversEveryEntryAndNeverPassesTheLast) {
    const struct {
        int count;
        float r;
        int position;
    } cases[] = {
        {1, 0.0f, 1},          {1, 0.5f, 1},         {1, kJustBelowOne, 1}, {2, 0.4999f, 1},
        {2, 0.5f, 2},          {4, kJustBelowOne, 4}, {3, 0.34f, 2},        {32767, 0.0f, 1},
        {32767, kJustBelowOne, 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickPosition(c.count, c.r), c.position) << c.count << " entries, r = " << c.r;
}

TEST(Randomizer, InstallsTheChosenEntryAndFillsWhatItLacks) {
    const struct {
        const char* label;
        // Runs after Default, Originals and the old screens are in place, so a case may take
        // folders away as well as add them.
        std::function<void(TestDrive&)> library;
        float r;
        std::array<unsigned, 3> expected;
        // Null where the run must succeed; otherwise the exact text that randomFailure returns.
        const char* failure;
    } cases[] = {
        {"set with all three", [](TestDrive& d) { screens(d, "Set", kSet); }, 0.0f, {kSet, kSet, kSet}, nullptr},
        {"only logo.sys, Default present", [](TestDrive& d) { screens(d, "Set", kSet, {0}); }, 0.0f,
         {kSet, kDefault, kDefault}, nullptr},
        {"only logo.sys, no Default",
         [](TestDrive& d) {
             screens(d, "Set", kSet, {0});
             // Without Default the next source is Originals, so slots 1 and 2 are expected to be
             // 22 and 23.
             std::filesystem::remove_all(d.lib("Default"));
         },
         0.0f, {kSet, kOriginals, kOriginals}, nullptr},
        {"the pick falls on a group",
         [](TestDrive& d) {
             // The group and its set are two entries, and r = 0 takes the first, the group. It has
             // no screens of its own, so all three slots are filled from Default.
             d.group("Nature");
             screens(d, "Nature/Forest", kSet);
         },
         0.0f, {kDefault, kDefault, kDefault}, nullptr},
        {"the pick falls on a set in a group",
         [](TestDrive& d) {
             // The same two entries with r = 0.5: 2 * 0.5 + 1 = 2 picks Forest. It lacks slot 1,
             // which comes from Default as screen 12.
             d.group("Nature");
             screens(d, "Nature/Forest", kSet, {0, 2});
         },
         0.5f, {kSet, kDefault, kSet}, nullptr},
        {"empty library, Default present", [](TestDrive&) {}, 0.0f, {kDefault, kDefault, kDefault}, nullptr},
        {"empty library, no Default", [](TestDrive& d) { std::filesystem::remove_all(d.lib("Default")); }, 0.0f,
         {kOriginals, kOriginals, kOriginals}, nullptr},
        {"hidden and system screens count as missing",
         [](TestDrive& d) {
             screens(d, "Set", kSet);
             // The file stays on the disk but must be passed over, so slot 0 comes from Default
             // although Set has a logo.sys.
             d.hide(d.lib("Set/logo.sys"));
             d.hide(d.lib("Set/logow.sys"), true);
         },
         0.0f, {kDefault, kDefault, kSet}, nullptr},
        {"the only entry, r just below 1", [](TestDrive& d) { screens(d, "Set", kSet); }, kJustBelowOne,
         {kSet, kSet, kSet}, nullptr},
        {"Default lacks logos.sys",
         [](TestDrive& d) {
             screens(d, "Set", kSet, {0});
             // Default is still there, only incomplete. Originals has a logos.sys, yet the
             // expected result does not use it: the copy from Default fails and slot 2 keeps
             // screen 33.
             std::filesystem::remove(d.lib("Default/logos.sys"));
         },
         0.0f, {kSet, kDefault, kInstalled},
         "cannot copy C:\\Vistrel\\default\\logos.sys to C:\\WINDOWS\\logos.sys: No such file or directory"},
        {"no Originals were ever made: they are saved first, and installed",
         [](TestDrive& d) {
             std::filesystem::remove_all(d.lib("Default"));
             // With no set, Default or Originals left, the only screens to be had are the
             // installed ones, so 31 to 33 are saved and then copied back over themselves.
             std::filesystem::remove_all(d.lib("Originals"));
         },
         0.0f, {kInstalled, kInstalled, kInstalled}, nullptr},
        {"read-only install path",
         [](TestDrive& d) {
             screens(d, "Set", kSet);
             // Only slot 1 loses its write bits, but slot 0 must keep its old screen too, which
             // shows that the refusal comes before the first copy.
             std::filesystem::permissions(installed(d, 1), std::filesystem::perms::owner_write |
                                                                std::filesystem::perms::group_write |
                                                                std::filesystem::perms::others_write,
                                          std::filesystem::perm_options::remove);
         },
         0.0f, {kInstalled, kInstalled, kInstalled},  // known before anything is written: nothing is
         "The screen C:\\WINDOWS\\logow.sys cannot be replaced, so nothing was installed."},
        {"no Windows folder on C:",
         [](TestDrive& d) {
             screens(d, "Set", kSet);
             std::filesystem::remove_all(installed(d, 1).parent_path());
         },
         0.0f, {kInstalled, kMissing, kMissing}, "The Windows folder C:\\WINDOWS is not there, so nothing was installed."},
    };
    for (const auto& c : cases) {
        // A new drive for each case, so that nothing a case removes or locks reaches the next one.
        TestDrive drive;
        screens(drive, "Default", kDefault);
        screens(drive, "Originals", kOriginals);
        installOldScreens(drive);
        c.library(drive);

        EXPECT_EQ(randomFailure(drive, [&] { return c.r; }), c.failure ? c.failure : "no failure") << c.label;
        expectInstalled(drive, c.expected, c.label);
    }
}

TEST(Randomizer, LibraryTooLargeToListInstallsNothing) {
    TestDrive drive;
    screens(drive, "Default", kDefault);
    // Makes four entries out of three paths, because the group C counts beside its set c1: A, B, C
    // and C/c1.
    for (const char* folder : {"A", "B", "C/c1"}) screens(drive, folder, kSet);
    installOldScreens(drive);

    // The limit of 3 is one below the four entries, so the run must stop before it picks.
    EXPECT_EQ(randomFailure(drive, [] { return 0.0f; }, 3),
              "The library C:\\Vistrel\\ holds 4 sets and groups, more than the 3 it can pick from; nothing was installed.");
    // The history says so, and nothing else.
    const auto state = StateFolder::peek(drive.fs(), testDriveValues(), drive.stateHome());
    // Both halves are needed before back() below: there must be a state, and its history must hold
    // an entry.
    ASSERT_TRUE(state && !state->history.empty());
    EXPECT_EQ(state->history.back().outcome, InstallOutcome::Failed);
    EXPECT_EQ(state->history.back().note,
              "The library C:\\Vistrel\\ holds 4 sets and groups, more than the 3 it can pick from; nothing was installed.");
    expectInstalled(drive, {kInstalled, kInstalled, kInstalled}, "overflow");
}

ProgramRun runRandomizer(TestDrive& drive) { return runProgram(drive, VISTREL_RANDOMIZER, drive.library()); }

TEST(Randomizer, ProgramInstallsSilentlyFromItsWorkingDirectory) {
    TestDrive drive;
    screens(drive, "Default", kDefault);
    screens(drive, "Originals", kOriginals);
    // Slot 2 is left out on purpose, so the run has to take screen 13 from Default.
    screens(drive, "Set", kSet, {0, 1});
    installOldScreens(drive);

    const ProgramRun run = runRandomizer(drive);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    expectInstalled(drive, {kSet, kSet, kDefault}, "successful run");
}

TEST(Randomizer, ProgramLoadsNoLibraryFromTheLibraryFolder) {
    // Files named as the system's libraries, in the folder the Randomizer
    // starts in: a program that looked for its libraries there would fail to
    // start (or run what they hold).
    TestDrive drive;
    screens(drive, "Default", kDefault);
    screens(drive, "Originals", kOriginals);
    screens(drive, "Set", kSet);
    installOldScreens(drive);
    for (const char* name : {"libc.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libm.so.6", "libnettle.so.8"})
        drive.file(drive.library() / name, "not a library");

    const ProgramRun run = runRandomizer(drive);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    expectInstalled(drive, {kSet, kSet, kSet}, "run beside the files");
}

TEST(Randomizer, ProgramNamesTheFailedCopyOnOneLine) {
    TestDrive drive;
    screens(drive, "Default", kDefault, {0, 1});
    screens(drive, "Set", kSet, {0});
    installOldScreens(drive);

    const ProgramRun run = runRandomizer(drive);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // A library without Originals saves them first, and says so.
    EXPECT_EQ(run.err,
              "Randomizer: Your current screen settings were saved as your original set.\n"
              "Randomizer: cannot copy C:\\Vistrel\\default\\logos.sys to C:\\WINDOWS\\logos.sys: "
              "No such file or directory\n");
    expectInstalled(drive, {kSet, kDefault, kInstalled}, "failed run");
    // The original set was saved before the copying began, so it holds 31 to 33 even for slots 0
    // and 1, which the run has replaced since.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(TestDrive::read(drive.lib("Originals") / kNames[slot]), TestDrive::screenBytes(kInstalled + slot));
}

}  // namespace
