// A Randomizer killed at random moments while it writes to a qcow2 image,
// as a user's log-out might end it: each installed screen stays whole, QEMU
// finds the image sound, and neither QEMU's daemon nor its mount is left.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "tests/fixtures/Seed.h"
#include "tests/platform/VmDisks.h"

namespace vistrel::testing {
namespace {

TEST_F(VmDisks, ARandomizerKilledAtRandomMomentsLeavesWholeScreensASoundImageAndNothingRunning) {
    const stdfs::path image = convert("win95.qcow2", "-O qcow2");
    ASSERT_EQ(vistrel(image, {"install", "Sun"}).status, 0);

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    ASSERT_EQ(runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image)).status, 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin);

    std::mt19937 random(testSeed());
    std::uniform_int_distribution<long long> moment(0, runTime.count());
    const std::vector<std::vector<std::string>> sets = {screensOfSeed(100), screensOfSeed(500), screensOfSeed(400)};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t randomizer = startProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
        ASSERT_GT(randomizer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(randomizer, SIGKILL);
        ::waitpid(randomizer, nullptr, 0);
        // The daemon is told to end as the Randomizer ends, and takes a moment (longer on a busy machine);
        // one being started as the Randomizer was killed becomes the daemon a moment later: nothing is
        // left once nothing has been there for half a second.
        for (int i = 0, quiet = 0; i < 3000 && quiet < 50; ++i) {
            quiet = leftBehind(drive).empty() ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(leftBehind(drive), "");

        EXPECT_EQ(checked(image), "");
        const std::vector<std::string> now = screensOf(image, drive.root());
        for (std::size_t slot = 0; slot < 3; ++slot) {
            bool whole = now[slot] == "<failed>";  // between the old one's going and the new one's naming
            for (const auto& set : sets) whole = whole || now[slot] == set[slot];
            EXPECT_TRUE(whole) << "slot " << slot << " is torn";
        }
    }
    // A normal run after all that completes, and the image stays sound.
    const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(checked(image), "");
    const std::vector<std::string> now = screensOf(image, drive.root());
    EXPECT_TRUE(now == sets[0] || now == sets[1] || now == sets[2]);
    EXPECT_EQ(leftBehind(drive), "");
}

}  // namespace
}  // namespace vistrel::testing
