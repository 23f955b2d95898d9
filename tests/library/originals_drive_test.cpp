// The Originals belong to the drive they were saved from: when C: is another
// drive, its screens are saved as the Originals before anything is put on it,
// and the former Originals are kept as a set named after their drive; the
// same drive reached again (a remount) moves nothing.

#include <gtest/gtest.h>

#include "library/Settings.h"
#include "library/commands/Originals.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Follows the Originals while C: is mapped to one of two host folders, then reads back the
// library's sets and the drive recorded in logo.ini. Seeds tell whose screen is whose: the 400s
// are installed on the first drive, the 200s on the other, the 300s are the Originals saved
// earlier, and the last digit is the slot. Each follow builds its mounts, file system and values
// anew, so only the files carry over. The last test goes through the two real programs instead.
const char* const kNames[] = {"logo.sys", "logow.sys", "logos.sys"};

class OriginalsDrive : public ::testing::Test {
protected:
    OriginalsDrive() {
        other = drive.root() / "other";
        for (int slot = 0; slot < 3; ++slot) {
            drive.screen(installed(drive.drive(), slot), 400 + slot);
            drive.screen(installed(other, slot), 200 + slot);
        }
    }
    // The start-up screen lies in the root of the drive, the other two in WINDOWS; slots follow
    // the order of kNames.
    static std::filesystem::path installed(const std::filesystem::path& disk, int slot) {
        return slot == 0 ? disk / "logo.sys" : disk / "WINDOWS" / kNames[slot];
    }
    // The seeds of a library set's screens ("-" for none).
    std::vector<std::string> set(const std::string& name) const {
        std::vector<std::string> seeds;
        for (const char* file : kNames) {
            const std::string bytes = TestDrive::read(drive.lib(name) / file);
            // "-" stands for a file that is not there, "other" for one whose bytes match none of
            // the seeds below, such as a screen of the set being installed.
            std::string seed = bytes == "<missing>" ? "-" : "other";
            for (unsigned s : {200u, 201u, 202u, 300u, 301u, 302u, 400u, 401u, 402u})
                if (bytes == TestDrive::screenBytes(s)) seed = std::to_string(s);
            seeds.push_back(seed);
        }
        return seeds;
    }
    std::string recorded() const {
        const std::string ini = TestDrive::read(drive.lib("logo.ini"));
        const std::size_t section = ini.find("[Originals Drive]");
        const std::size_t at = ini.find("Drive=", section == std::string::npos ? ini.size() : section + 17);
        if (at == std::string::npos) return "<none>";
        // The 6 is the length of "Drive=": for "Drive=/tmp/c" and a line end at 12, 12 - 0 - 6
        // leaves the 6 characters of "/tmp/c". If no line end follows, substr stops at the end of
        // the text.
        return ini.substr(at + 6, ini.find_first_of("\r\n", at + 6) - at - 6);
    }
    // Follows the drive with C: mapped to host (a folder, or an image mount).
    DriveOriginals followWith(const fs::Mount& c) {
        fs::MountTable table;
        // Z: covers the whole host, because the working directory must lie on a mapped drive for
        // fixProgramValues to succeed, and the library is not below C: once that is the other
        // folder.
        table.mounts = {c, {"Z:\\", "/"}};
        fs = std::make_unique<fs::FileSystem>(table);
        values = {};
        EXPECT_TRUE(fixProgramValues(values, *fs, Program::Logo));
        return followOriginalsDrive(*fs, values);
    }
    // Slots not named stay without a file; an empty list still makes the folder, so Originals
    // exist but hold no screen.
    void makeOriginals(std::initializer_list<int> slots) {
        drive.folder(drive.lib("Originals"));
        for (int slot : slots) drive.screen(drive.lib("Originals") / kNames[slot], 300 + slot);
    }

    TestDrive drive;
    std::filesystem::path other;
    std::unique_ptr<fs::FileSystem> fs;
    ProgramValues values;
};

TEST_F(OriginalsDrive, OriginalsWithoutARecordBelongToTheDriveCIsAndNothingMoves) {
    makeOriginals({0, 1, 2});
    const DriveOriginals done = followWith({"C:\\", drive.drive()});
    EXPECT_EQ(done.notice, "");
    EXPECT_TRUE(done.failures.empty());
    EXPECT_EQ(recorded(), drive.drive().string());
    EXPECT_EQ(set("Originals"), (std::vector<std::string>{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, TheSameDriveReachedAnotherWayMovesNothing) {
    makeOriginals({0, 1, 2});
    followWith({"C:\\", drive.drive()});
    std::filesystem::create_directory_symlink(drive.drive(), drive.root() / "mounted-again");
    // A symbolic link and a path with "." and a trailing slash both lead to the same folder, so
    // comparing the paths as text would wrongly see a new drive. The record keeps its first
    // spelling.
    for (const std::filesystem::path& again : {drive.root() / "mounted-again", drive.root() / "c" / "." / ""}) {
        const DriveOriginals done = followWith({"C:\\", again});
        EXPECT_EQ(done.notice, "") << again;
        EXPECT_EQ(recorded(), drive.drive().string());
    }
    EXPECT_EQ(set("Originals"), (std::vector<std::string>{"300", "301", "302"}));
}

TEST_F(OriginalsDrive, AnotherDriveKeepsBothDrivesOriginals) {
    // The logow.sys slot is left empty to show that the kept set stays as it was, with its gap not
    // filled from either drive.
    makeOriginals({0, 2});
    drive.folder(drive.lib("Originals of c"));  // a set of that name is there already
    // This first follow writes the record. Without it the Originals would be taken as belonging to
    // whatever C: is next, and the change to the other drive would move nothing.
    followWith({"C:\\", drive.drive()});
    const DriveOriginals done = followWith({"C:\\", other});
    EXPECT_TRUE(done.failures.empty());
    EXPECT_EQ(done.notice, "Drive C: is now " + other.string() + ". The Originals saved from " +
                               drive.drive().string() + " are kept as the set \"Originals of c (2)\", and the screens "
                               "installed on " + other.string() + " are saved as your Originals.");
    EXPECT_EQ(set("Originals of c (2)"), (std::vector<std::string>{"300", "-", "302"}));
    EXPECT_EQ(set("Originals"), (std::vector<std::string>{"200", "201", "202"}));
    EXPECT_EQ(recorded(), other.string());
    // Told once: the next start on it does nothing.
    EXPECT_EQ(followWith({"C:\\", other}).notice, "");
}

TEST_F(OriginalsDrive, FormerOriginalsWithNoScreenAreSimplyReplaced) {
    makeOriginals({});
    followWith({"C:\\", drive.drive()});
    const DriveOriginals done = followWith({"C:\\", other});
    EXPECT_EQ(done.notice, "Drive C: is now " + other.string() + ". Your Originals held no screen of " +
                               drive.drive().string() + "; the screens installed on " + other.string() +
                               " are saved as your Originals.");
    EXPECT_EQ(set("Originals"), (std::vector<std::string>{"200", "201", "202"}));
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Originals of c")));
}

// vistrel install and the Randomizer on C: changed by hand in drives.ini.
TEST_F(OriginalsDrive, TheCommandLineAndTheRandomizerSaveTheNewDrivesScreensFirstAndSaySo) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        std::string prefix;
    } cases[] = {
        {VISTREL_CLI, {"--library", drive.library().string(), "install", "Set"}, "vistrel install: "},
        {VISTREL_RANDOMIZER, {}, "Randomizer: "},
    };
    for (const auto& c : cases) {
        // The library is made anew for each program; a set "Originals of c" left by the first
        // would turn the second's into "(2)".
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        for (int slot = 0; slot < 3; ++slot) {
            // Written again each time, since the program before has installed its own choice over
            // the other drive's screens.
            drive.screen(installed(other, slot), 200 + slot);
            drive.screen(drive.lib("Set") / kNames[slot], 100 + slot);
        }
        makeOriginals({0, 1, 2});
        drive.file(drive.lib("logo.ini"), "[Originals Drive]\r\nDrive=" + drive.drive().string() + "\r\n");
        const ProgramRun run = runProgram(drive, c.program, drive.library(),
                                          "[Mounts]\nC:\\=" + other.string() + "\n", c.arguments);
        EXPECT_EQ(run.status, 0) << c.program << run.err;
        EXPECT_EQ(run.err, c.prefix + "Drive C: is now " + other.string() + ". The Originals saved from " +
                               drive.drive().string() + " are kept as the set \"Originals of c\", and the screens "
                               "installed on " + other.string() + " are saved as your Originals.\n")
            << c.program;
        EXPECT_EQ(set("Originals of c"), (std::vector<std::string>{"300", "301", "302"})) << c.program;
        // Had the program installed first and saved the Originals after, Set's screens (seeds 100
        // to 102) would stand here as "other".
        EXPECT_EQ(set("Originals"), (std::vector<std::string>{"200", "201", "202"})) << c.program;
        EXPECT_EQ(recorded(), other.string()) << c.program;
    }
}

}  // namespace
