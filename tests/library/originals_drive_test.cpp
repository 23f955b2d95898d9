// Each drive keeps its own Originals: when C: is another drive, the library's
// Originals are kept for the drive they were saved from, and the new drive's
// own (kept from an earlier time, or saved from its screens) take their
// place; the same drive reached again (a remount) moves nothing, and a drive
// that comes back brings its own Originals back.

#include <gtest/gtest.h>

#include <algorithm>

#include "library/Settings.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/Originals.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Two disks take turns as drive C: over one library, and the tests watch which screens end up in
// its Originals folder. Every screen is made from a number, its seed, so the seed read back tells
// where a file came from. follow() plays a program start: it maps C:, fixes the program values and
// calls readyOriginals, after which originals() and recorded() show the folder and the record in
// logo.ini. State carries over from one follow() to the next within a test, so their order
// matters. The last test runs the real programs instead.
const char* const kNames[] = {"logo.sys", "logow.sys", "logos.sys"};
using Seeds = std::vector<std::string>;

class OriginalsDrive : public ::testing::Test {
protected:
    // The first disk starts with seeds 400 to 402 installed and the other with 200 to 202, while
    // makeOriginals uses 300 and up. A result of 300 thus means the saved Originals, and 400 means
    // a copy of what was installed.
    OriginalsDrive() {
        other = drive.root() / "other";
        install(drive.drive(), 400);
        install(other, 200);
    }
    // Slot 0 lies in the root of the disk and the other slots in the Windows folder, so two
    // Windows folders on one disk share the same logo.sys.
    static std::filesystem::path installed(const std::filesystem::path& disk, int slot,
                                           const std::string& windows = "WINDOWS") {
        return slot == 0 ? disk / "logo.sys" : disk / windows / kNames[slot];
    }
    void install(const std::filesystem::path& disk, unsigned seed, const std::string& windows = "WINDOWS") {
        for (int slot = 0; slot < 3; ++slot) drive.screen(installed(disk, slot, windows), seed + slot);
    }
    // The seeds of a folder's screens ("-" for none).
    static Seeds seeds(const std::filesystem::path& folder, bool drive = false) {
        Seeds found;
        for (int slot = 0; slot < 3; ++slot) {
            // With drive set, the screens are looked for where Windows has them; otherwise all
            // three lie side by side in folder.
            const std::string bytes = TestDrive::read(drive ? installed(folder, slot) : folder / kNames[slot]);
            std::string seed = bytes == "<missing>" ? "-" : "other";
            // The search covers seeds 100 to 799. A test that uses a seed outside this range would
            // see "other" here.
            for (unsigned s = 100; s < 800; ++s)
                if (bytes == TestDrive::screenBytes(s)) seed = std::to_string(s);
            found.push_back(seed);
        }
        return found;
    }
    Seeds originals() const { return seeds(drive.lib("Originals")); }
    // Reads through the fs and values that follow() left behind, so it needs a follow() first. A
    // key that is not there gives an empty text.
    std::string recorded(const char* key = "Drive") const {
        return ReadIniValue(*fs, kOriginalsDriveSection, key, values.LibraryRoot + "logo.ini");
    }
    // The Originals made C:'s with C: mapped to host and the Windows folder given.
    OriginalsReady follow(const fs::Mount& c, const std::string& windows = "C:\\WINDOWS") {
        fs::MountTable table;
        // The library stays on the first disk. When C: is the other one, only Z: still reaches the
        // working directory, and without it fixProgramValues would fail.
        table.mounts = {c, {"Z:\\", "/"}};
        table.windowsDirectory = windows;
        fs = std::make_unique<fs::FileSystem>(table);
        // Cleared so that no path fixed for the former drive lasts into this start. The values
        // must be fixed before the screens are read, since they say where the screens are.
        values = {};
        EXPECT_TRUE(fixProgramValues(values, *fs, Program::Logo));
        return readyOriginals(*fs, values, readScreensNow(*fs, values), drive.stateHome(), [] {});
    }
    // Slots not named are left without a file, which makes an incomplete set of Originals.
    void makeOriginals(std::initializer_list<int> slots, unsigned seed = 300) {
        drive.folder(drive.lib("Originals"));
        for (int slot : slots) drive.screen(drive.lib("Originals") / kNames[slot], seed + slot);
    }

    // Declared first because the constructor derives other from it, and so it also outlives fs.
    TestDrive drive;
    std::filesystem::path other;
    // Null until the first follow().
    std::unique_ptr<fs::FileSystem> fs;
    ProgramValues values;
};

TEST_F(OriginalsDrive, OriginalsWithoutARecordBelongToTheDriveCIsAndNothingMoves) {
    makeOriginals({0, 1, 2});
    const OriginalsReady done = follow({"C:\\", drive.drive()});
    EXPECT_TRUE(done.notices.empty());
    EXPECT_FALSE(done.refused);
    EXPECT_EQ(recorded(), drive.drive().string());
    // The Windows folder is recorded with the disk's host path in place of the letter C, so the
    // same C:\WINDOWS on two disks gives two different records.
    EXPECT_EQ(recorded("Windows"), drive.drive().string() + ":\\WINDOWS");
    EXPECT_EQ(originals(), (Seeds{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, TheSameDriveReachedAnotherWayMovesNothing) {
    makeOriginals({0, 1, 2});
    follow({"C:\\", drive.drive()});
    std::filesystem::create_directory_symlink(drive.drive(), drive.root() / "mounted-again");
    // One path goes through a symbolic link, the other has a dot and a trailing separator. Both
    // lead to the first disk, so comparing path texts alone would take them for new drives.
    for (const std::filesystem::path& again : {drive.root() / "mounted-again", drive.root() / "c" / "." / ""}) {
        for (const char* windows : {"C:\\WINDOWS", "c:\\windows\\", "C:\\\\Windows"}) {
            const OriginalsReady done = follow({"C:\\", again}, windows);
            EXPECT_TRUE(done.notices.empty()) << again << " " << windows;
            // The record keeps the spelling it was first given, not the latest one.
            EXPECT_EQ(recorded(), drive.drive().string());
        }
    }
    EXPECT_EQ(originals(), (Seeds{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, EachDriveOnARoundTripGetsItsOwnOriginalsBackAndNoSetIsMade) {
    // Slot 1 is left out on purpose: the gap must come back as a gap, although the disk has a
    // logow.sys that could fill it.
    makeOriginals({0, 2});
    follow({"C:\\", drive.drive()});

    // To the other drive: its screens become the Originals, this drive's are kept.
    OriginalsReady done = follow({"C:\\", other});
    ASSERT_FALSE(done.refused) << done.refused->text();
    EXPECT_EQ(done.notices, (std::vector<std::string>{
                                "Drive C: is now " + other.string() + ". The screens installed on it are saved as its "
                                "Originals; the Originals of " + drive.drive().string() + " are kept for when it is "
                                "drive C: again."}));
    EXPECT_EQ(originals(), (Seeds{"200", "201", "202"}));
    EXPECT_EQ(recorded(), other.string());

    // Screens installed on both drives meanwhile are never taken for Originals.
    install(other, 500);
    install(drive.drive(), 600);
    done = follow({"C:\\", drive.drive()});
    ASSERT_FALSE(done.refused) << done.refused->text();
    EXPECT_EQ(done.notices.front().substr(done.notices.front().find(". ") + 2, 39),
              "Its own Originals, kept from when it wa");
    // Neither the 600s installed meanwhile nor a copy of logow.sys got in: the kept set is put
    // back exactly, with its gap.
    EXPECT_EQ(originals(), (Seeds{"300", "-", "302"}));
    done = follow({"C:\\", other});
    EXPECT_EQ(originals(), (Seeds{"200", "201", "202"}));
    // Told once: the next start on it does nothing.
    EXPECT_TRUE(follow({"C:\\", other}).notices.empty());
    EXPECT_EQ(originals(), (Seeds{"200", "201", "202"}));

    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(drive.library())) top.push_back(entry.path().filename());
    // A directory is listed in no fixed order. Sorted by bytes, the capital O comes before the
    // small l.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, std::vector<std::string>({"Originals", "logo.ini"})) << "nothing is added to the library";
}

TEST_F(OriginalsDrive, AnotherWindowsFolderOnTheSameDiskIsAnotherDrive) {
    makeOriginals({0, 1, 2});
    follow({"C:\\", drive.drive()});
    // This also overwrites logo.sys in the root, which both Windows folders share, so the first
    // folder's screens are now 700, 401 and 402. Its Originals must still come back as 300 to 302.
    install(drive.drive(), 700, "WIN98");
    OriginalsReady done = follow({"C:\\", drive.drive()}, "C:\\WIN98");
    ASSERT_FALSE(done.refused) << done.refused->text();
    EXPECT_EQ(done.notices.size(), 1u);
    EXPECT_EQ(originals(), (Seeds{"700", "701", "702"}));
    done = follow({"C:\\", drive.drive()}, "C:\\WINDOWS");
    EXPECT_EQ(originals(), (Seeds{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, FormerOriginalsSetsOfEarlierVersionsStayButAreLeftOutOfRandom) {
    makeOriginals({0, 1, 2});
    for (const char* set : {"Originals of other", "Originals of other (2)", "Sun"}) drive.folder(drive.lib(set));
    // A record of an earlier version names the drive alone.
    drive.file(drive.lib("logo.ini"), "[Originals Drive]\r\nDrive=" + drive.drive().string() + "\r\n");
    EXPECT_TRUE(follow({"C:\\", drive.drive()}).notices.empty());
    const DrawSettings draw = readDrawSettings(*fs, values.IniPath);
    // Sets are noted in lower case with a closing backslash. Sun and the Originals folder itself
    // are not among them.
    EXPECT_EQ(draw.leftOut, (std::unordered_set<std::string>{"originals of other\\", "originals of other (2)\\"}));
    EXPECT_EQ(originals(), (Seeds{"300", "301", "302"}));
    // Once: a set the user takes back in stays in.
    ASSERT_TRUE(setLeftOut(*fs, values.IniPath, "Originals of other\\", false));
    follow({"C:\\", drive.drive()});
    EXPECT_FALSE(readDrawSettings(*fs, values.IniPath).isLeftOut("Originals of other\\"));
}

TEST_F(OriginalsDrive, AChangeOfDriveCutShortIsCompletedAndLosesNothing) {
    makeOriginals({0, 1, 2});
    follow({"C:\\", drive.drive()});
    follow({"C:\\", other});
    follow({"C:\\", drive.drive()});  // both drives' Originals are kept now
    // Cut short on the way to the other drive: the record says so, the folder is half made.
    drive.file(drive.lib("logo.ini"), "[Originals Drive]\r\nDrive=" + other.string() + "\r\nWindows=" + other.string() +
                                          ":\\WINDOWS\r\nIncomplete=1\r\n");
    // The folder now holds 200, 301 and 302, a mixture that belongs to neither drive.
    drive.screen(drive.lib("Originals") / "logo.sys", 200);
    // New screens on the other drive tell the two ways of finishing apart: 500s would mean they
    // were saved afresh, 200s that the kept Originals were used.
    install(other, 500);
    OriginalsReady done = follow({"C:\\", other});
    ASSERT_FALSE(done.refused) << done.refused->text();
    EXPECT_EQ(originals(), (Seeds{"200", "201", "202"}));
    EXPECT_EQ(recorded("Incomplete"), "");
    // This drive's own were kept whole before the change began.
    follow({"C:\\", drive.drive()});
    // A 200 in the first place would mean that the half-made folder had been kept as this drive's
    // Originals.
    EXPECT_EQ(originals(), (Seeds{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, AFirstSaveTakesEveryScreenWithItsAttributesOrNone) {
    drive.hide(installed(drive.drive(), 1), true);
    follow({"C:\\", drive.drive()});
    EXPECT_EQ(originals(), (Seeds{"400", "401", "402"}));
    // Attributes are recorded under the screen's file name, in the same section as the drive. A
    // screen without them has no entry.
    EXPECT_EQ(recorded("logow.sys"), "hs");
    EXPECT_EQ(recorded("logo.sys"), "");

    std::filesystem::remove_all(drive.lib("Originals"));
    // One byte over 64 MiB, 67108865 bytes, is too large to be saved. The other two screens are
    // still good, so a missing folder shows that they were not saved alone.
    std::filesystem::resize_file(installed(drive.drive(), 0), (std::uintmax_t(64) << 20) + 1);
    const OriginalsReady done = follow({"C:\\", drive.drive()});
    ASSERT_TRUE(done.refused);
    EXPECT_EQ(done.refused->heading, "Your original screens could not be saved, so nothing was changed.");
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Originals")));
}

// vistrel install and the Randomizer on C: changed by hand in drives.ini.
TEST_F(OriginalsDrive, TheCommandLineAndTheRandomizerKeepTheFormerDrivesOriginalsAndSaySo) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        std::string prefix;
    } cases[] = {
        {VISTREL_CLI, {"--library", drive.library().string(), "install", "Set"}, "vistrel install: "},
        {VISTREL_RANDOMIZER, {}, "Randomizer: "},
    };
    for (const auto& c : cases) {
        // Library and state both go, or the second program would find Originals kept during the
        // first run. The other disk gets its 200s back because the first program installed the
        // 100s there.
        std::filesystem::remove_all(drive.library());
        std::filesystem::remove_all(drive.stateHome());
        drive.folder(drive.library());
        install(other, 200);
        for (int slot = 0; slot < 3; ++slot) drive.screen(drive.lib("Set") / kNames[slot], 100 + slot);
        makeOriginals({0, 1, 2});
        drive.file(drive.lib("logo.ini"), "[Originals Drive]\r\nDrive=" + drive.drive().string() + "\r\n");
        const ProgramRun run = runProgram(drive, c.program, drive.library(),
                                          "[Mounts]\nC:\\=" + other.string() + "\n", c.arguments);
        EXPECT_EQ(run.status, 0) << c.program << run.err;
        // The notice goes to the error output although the run succeeds with status 0.
        EXPECT_EQ(run.err, c.prefix + "Drive C: is now " + other.string() + ". The screens installed on it are saved "
                               "as its Originals; the Originals of " + drive.drive().string() + " are kept for when it "
                               "is drive C: again.\n")
            << c.program;
        // The 200s show that the disk's screens were saved before the 100s of Set were written
        // over them.
        EXPECT_EQ(originals(), (Seeds{"200", "201", "202"})) << c.program;
        EXPECT_EQ(seeds(other, true), (Seeds{"100", "101", "102"})) << c.program;
        // Back on this drive, its Originals are what they were.
        std::filesystem::current_path(drive.library());  // made anew above
        fs::MountTable table;
        table.mounts = {{"C:\\", drive.drive()}, {"Z:\\", "/"}};
        fs = std::make_unique<fs::FileSystem>(table);
        values = {};
        ASSERT_TRUE(fixProgramValues(values, *fs, Program::Logo));
        const OriginalsReady back = readyOriginals(*fs, values, readScreensNow(*fs, values), drive.stateHome(), [] {});
        EXPECT_FALSE(back.refused) << back.refused->text();
        EXPECT_EQ(back.notices.size(), 1u);
        EXPECT_EQ(originals(), (Seeds{"300", "301", "302"})) << c.program;
    }
}

}  // namespace
