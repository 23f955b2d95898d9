// Copies onto a disk image killed at random moments: FAT cannot replace a
// file in one step, so each must leave the old screen or the whole new one,
// and the next copy into the folder completes or clears what was left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "platform/fs/FileSystem.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::FatImage;
namespace stdfs = std::filesystem;

std::string screen(char fill, std::size_t size) {
    std::string bytes(size, fill);
    bytes.replace(0, 2, "BM");
    return bytes;
}

TEST(ImageInterrupted, AKilledCopyLeavesNoTornScreen) {
    if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    fstest::TempFolder temp;
    FatImage image(temp.path() / "win95.img", FatImage::Layout::Partitioned);
    const std::string screens[2] = {screen('a', 900 * 1024), screen('b', 700 * 1024)};
    image.put("/WINDOWS/logow.sys", screens[0]);
    fstest::writeHostFile(temp.path() / "lib/0.sys", screens[0]);
    fstest::writeHostFile(temp.path() / "lib/1.sys", screens[1]);
    const MountTable table{{Mount{"C:\\", image.file(), true, 0}, Mount{"L:\\", temp.path() / "lib"}}, "C:\\WINDOWS"};

    std::mt19937 random(std::random_device{}());
    int cutShort = 0;
    for (int round = 0; round < 12; ++round) {
        const int next = (round + 1) % 2;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);  // so the kill takes the mtools programs it started too
            FileSystem fs(table);
            ::_exit(fs.copy("L:\\" + std::to_string(next) + ".sys", "C:\\WINDOWS\\logow.sys").ok() ? 0 : 1);
        }
        ::setpgid(child, child);
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 120000)(random));
        ::kill(-child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        cutShort += WIFSIGNALED(status);

        const std::string now = image.read("/WINDOWS/logow.sys");
        const std::string names = image.names();
        if (now == "<failed>") {
            // Cut between taking the old one away and naming the new one: the
            // whole new copy is there under its temporary name.
            EXPECT_NE(names.find(".tmp"), std::string::npos) << "round " << round << ": the screen is gone";
        } else {
            EXPECT_TRUE(now == screens[0] || now == screens[1]) << "round " << round << ": a torn screen";
        }
        // The next copy into the folder finishes the job.
        FileSystem fs(table);
        ASSERT_TRUE(fs.copy("L:\\" + std::to_string(next) + ".sys", "C:\\WINDOWS\\logow.sys").ok()) << round;
        EXPECT_EQ(image.read("/WINDOWS/logow.sys"), screens[next]) << round;
        EXPECT_EQ(image.names().find(".tmp"), std::string::npos) << "round " << round << " left:\n" << image.names();
    }
    std::cout << cutShort << " of 12 copies were cut short\n";
}

}  // namespace
}  // namespace vistrel::fs
