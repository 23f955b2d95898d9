// Work cut short and work done at the same time: Randomizer killed at random
// moments of its run, and Randomizer installing while the main window
// installs. Every installed screen is always one whole screen file.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "library/state/StateFolder.h"
#include "platform/process/Owner.h"
#include "tests/fixtures/Seed.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Clock = std::chrono::steady_clock;

class Interrupted : public MainWindowTest {
public:
    // Sets whose screens have seeds base + slot.
    void makeSets(const std::vector<std::pair<std::string, unsigned>>& sets) {
        for (const auto& [name, base] : sets) {
            makeScreens(name, {0, 1, 2}, base);
            for (int slot = 0; slot < 3; ++slot) whole_[slot][TestDrive::screenBytes(base + slot)] = name;
        }
    }
    void installOld() {
        installAll();
        for (int slot = 0; slot < 3; ++slot) whole_[slot][TestDrive::screenBytes(400 + slot)] = "installed";
    }
    // "" when every installed screen is one whole known screen, else what is wrong.
    std::string torn() const {
        for (int slot = 0; slot < 3; ++slot) {
            const std::string bytes = TestDrive::read(installed(slot));
            if (!whole_[slot].count(bytes))
                return "slot " + std::to_string(slot) + " holds " + std::to_string(bytes.size()) + " bytes of no screen";
        }
        return "";
    }
    // Which set each installed screen came from.
    std::vector<std::string> sources() const {
        std::vector<std::string> from;
        for (int slot = 0; slot < 3; ++slot) {
            auto found = whole_[slot].find(TestDrive::read(installed(slot)));
            from.push_back(found == whole_[slot].end() ? "?" : found->second);
        }
        return from;
    }
    // Every file of the library with its bytes.
    std::map<std::string, std::string> libraryBytes() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.library()))
            if (entry.is_regular_file() && entry.path().filename() != "logo.ini")
                files[entry.path().string()] = TestDrive::read(entry.path());
        return files;
    }

    // "" when the screens are still those of before, or when the history
    // keeps those of before for an undo; else what is lost.
    std::string keptFromBefore(const std::array<std::string, 3>& before) {
        bool changed = false;
        for (int slot = 0; slot < 3; ++slot) changed = changed || TestDrive::read(installed(slot)) != before[slot];
        if (!changed) return "";
        auto state = StateFolder::open(drive.fs(), testDriveValues(), drive.stateHome());
        if (!state || state->state.history.empty()) return "the screens changed and no history keeps the old ones";
        const HistoryEntry& last = state->state.history.back();
        for (int slot = 0; slot < 3; ++slot) {
            const ScreenBefore& kept = last.before[slot];
            if (kept.kind != ScreenBefore::Kind::Kept) return "slot " + std::to_string(slot) + " was not kept";
            auto bytes = state->kept(kept.hash);
            if (!bytes || *bytes != before[slot]) return "slot " + std::to_string(slot) + " was kept wrong";
        }
        return "";
    }

private:
    std::map<std::string, std::string> whole_[3];
};

TEST_F(Interrupted, RandomizerKilledAtAnyMomentLeavesWholeScreens) {
    makeSets({{"Alps", 100}, {"Beach", 110}, {"Canyon", 120}});
    makeOriginals();
    installOld();
    const auto library = libraryBytes();

    // How long one whole run takes here; the kills are spread over that time.
    const auto begin = Clock::now();
    EXPECT_EQ(runProgram(drive, VISTREL_RANDOMIZER, drive.library()).status, 0);
    double window = double(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count());
    EXPECT_EQ(torn(), "");

    // The machine's speed changes while the runs go on (other tests end or
    // start), so the window follows it: a run that ended before its kill
    // narrows it to that moment, and a run killed widens it a little, so
    // that the kills keep reaching the end of a run.
    std::mt19937 random(testSeed());
    int killed = 0;
    for (int run = 0; run < 200; ++run) {
        std::array<std::string, 3> before;
        for (int slot = 0; slot < 3; ++slot) before[slot] = TestDrive::read(installed(slot));
        const auto moment = std::uniform_real_distribution<double>(0, window)(random);
        const pid_t pid = startProgram(drive, VISTREL_RANDOMIZER, drive.library());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(moment)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) {
            ++killed;
            window *= 1.05;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            window = std::max(moment, 1000.0);
        }
        ASSERT_EQ(torn(), "") << "after run " << run;
        ASSERT_EQ(keptFromBefore(before), "") << "after run " << run;
    }
    std::cout << killed << " of 200 runs were killed before they ended\n";
    EXPECT_GE(killed, 50) << "too few runs were cut short to tell anything";
    EXPECT_EQ(libraryBytes(), library);
    // A run killed while it wrote leaves its unfinished copy under a temporary
    // name that names its process. The next run clears at once every such
    // copy whose process has ended, and never one whose process still runs.
    const auto unfinished = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.drive()))
            if (entry.path().filename().string().starts_with(".vistrel-")) files.push_back(entry.path());
        return files;
    };
    const auto atWork = drive.drive() / "WINDOWS" / (".vistrel-" + process::ownerTag() + "-00000000000000aa.tmp");
    drive.file(atWork, "half a screen");
    EXPECT_EQ(runProgram(drive, VISTREL_RANDOMIZER, drive.library()).status, 0);
    EXPECT_EQ(unfinished(), std::vector<std::filesystem::path>{atWork});
    EXPECT_EQ(torn(), "");
}

TEST_F(Interrupted, RandomizerAndSetAsCurrentAtOnceBothFinishWithWholeScreens) {
    // Two sets only, so each installed screen comes from one of the two choices.
    makeSets({{"Alps", 100}, {"Beach", 110}});
    makeOriginals();
    installOld();
    start();
    click("Alps\\");

    std::atomic<bool> done{false};
    std::vector<ProgramRun> runs;
    std::thread randomizer([&] {
        for (int run = 0; run < 40; ++run) runs.push_back(runProgram(drive, VISTREL_RANDOMIZER, drive.library()));
        done = true;
    });
    int installs = 0;
    std::string firstTorn;
    while (!done || installs < 20) {
        window->cmdSetCur_Click();
        ++installs;
        if (std::string t = torn(); !t.empty() && firstTorn.empty()) firstTorn = t;
        for (const std::string& from : sources())
            if (from != "Alps" && from != "Beach" && firstTorn.empty()) firstTorn = "a screen from " + from;
    }
    randomizer.join();

    EXPECT_EQ(firstTorn, "");
    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    // Once both have finished, the main window's last install stands.
    window->cmdSetCur_Click();
    EXPECT_EQ(sources(), (std::vector<std::string>{"Alps", "Alps", "Alps"}));
    EXPECT_EQ(installedPreviews(), (std::vector<int>{100, 101, 102}));
}

}  // namespace
