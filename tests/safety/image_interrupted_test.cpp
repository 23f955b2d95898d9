// Copies onto a disk image killed at random moments, together with the mtools
// programs they run, as a power cut would end them: FAT cannot replace a file
// in one step, so each must leave the old screen or the whole new one, and
// the next normal run completes or clears what was left and leaves a file
// system that fsck.fat finds sound.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/fs/FileSystem.h"
#include "tests/fixtures/Seed.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::FatImage;
namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string screen(char fill, std::size_t size) {
    std::string bytes(size, fill);
    bytes.replace(0, 2, "BM");
    return bytes;
}

// Kills every process this one started that is still there: the child's
// own group, and the programs it started in groups of their own (with this
// process their reaper, they are its children once their parent is gone).
void killEverythingStarted(pid_t child) {
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (bool found = true; found;) {
        found = false;
        // A process that ends while /proc is read is simply not there: no error.
        std::error_code ec;
        for (stdfs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            const stdfs::directory_entry& entry = *it;
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // Read without a stream: one whose process ends mid-read throws from inside the library.
            std::string text;
            if (const int fd = ::open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
                char buffer[1024];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
                ::close(fd);
            }
            const std::size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) != 2 || parent != ::getpid()) continue;
            ::kill(std::stoi(name), SIGKILL);
            ::waitpid(std::stoi(name), nullptr, 0);
            found = true;
        }
    }
}

TEST(ImageInterrupted, ACopyKilledWithItsProgramsLeavesWholeScreensAndASoundFileSystem) {
    if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk, mtools and fsck.fat are needed";
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    fstest::TempFolder temp;
    FatImage image(temp.path() / "win95.img", FatImage::Layout::Partitioned);
    const char* const targets[] = {"/logo.sys", "/WINDOWS/logow.sys", "/WINDOWS/logos.sys"};
    // Two sets of three screens; each installed screen is one of them.
    std::string sets[2][3];
    for (int set = 0; set < 2; ++set)
        for (int slot = 0; slot < 3; ++slot) {
            sets[set][slot] = screen(char('a' + 3 * set + slot), std::size_t(600 + 150 * slot) * 1024);
            fstest::writeHostFile(temp.path() / "lib" / std::to_string(set) / std::to_string(slot), sets[set][slot]);
        }
    for (int slot = 0; slot < 3; ++slot) image.put(targets[slot], sets[0][slot]);
    const MountTable table{{Mount{"C:\\", image.file(), true, 0}, Mount{"L:\\", temp.path() / "lib"}}, "C:\\WINDOWS"};
    auto install = [&](int set) {
        FileSystem fs(table);
        std::vector<std::pair<std::string, std::string>> copies;
        const char* const windows[] = {"C:\\logo.sys", "C:\\WINDOWS\\logow.sys", "C:\\WINDOWS\\logos.sys"};
        for (int slot = 0; slot < 3; ++slot)
            copies.emplace_back("L:\\" + std::to_string(set) + "\\" + std::to_string(slot), windows[slot]);
        fs.readAhead("C:\\", true);
        const std::vector<Status> done = fs.copyAll(copies, true);
        return done.size() == 3 && done[0] && done[1] && done[2];
    };

    // How long one whole run takes here; the kills are spread over that time.
    const auto begin = Clock::now();
    ASSERT_TRUE(install(1));
    double window = double(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count());
    ASSERT_TRUE(install(0));

    // The window follows the machine's speed as it changes meanwhile: a run
    // that ended before its kill narrows it to that moment, and one cut short
    // widens it a little, so that the kills keep reaching the end of a run.
    std::mt19937 random(testing::testSeed());
    const int rounds = 12;
    int cutShort = 0;
    for (int round = 0; round < rounds; ++round) {
        const int next = (round + 1) % 2;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            ::_exit(install(next) ? 0 : 1);
        }
        ::setpgid(child, child);
        const double moment = std::uniform_real_distribution<double>(0, window)(random);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(moment)));
        int status = 0;
        const bool running = ::waitpid(child, &status, WNOHANG) == 0;
        killEverythingStarted(child);
        cutShort += running;
        window = running ? window * 1.05 : std::max(moment, 1000.0);

        for (int slot = 0; slot < 3; ++slot) {
            const std::string now = image.read(targets[slot]);
            if (now == "<failed>") {
                // Cut between taking the old one away and naming the new one:
                // the whole new copy is there under its temporary name.
                EXPECT_NE(image.names().find(".tmp"), std::string::npos) << "round " << round << ": slot " << slot << " is gone";
            } else {
                EXPECT_TRUE(now == sets[0][slot] || now == sets[1][slot]) << "round " << round << ": a torn screen";
            }
        }
        // The next normal run finishes the job and leaves the volume sound.
        ASSERT_TRUE(install(next)) << round;
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(image.read(targets[slot]), sets[next][slot]) << round;
        EXPECT_EQ(image.names().find(".tmp"), std::string::npos) << "round " << round << " left:\n" << image.names();
        ASSERT_EQ(image.fsck(), "") << "after round " << round;
    }
    std::cout << cutShort << " of " << rounds << " copies were cut short\n";
    EXPECT_GE(cutShort, rounds / 3) << "too few runs were cut short to tell anything";
}

}  // namespace
}  // namespace vistrel::fs
