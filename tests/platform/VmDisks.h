#pragma once
// Disk images in the formats of virtual machines, made with qemu-img from one
// raw Windows 95 disk, and what QEMU itself reads back from them; for tests
// that run our programs on them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process/Owner.h"
#include "platform/process/UserProcesses.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::testing {

namespace stdfs = std::filesystem;
using fs::fstest::output;
using fs::fstest::shellQuoted;

inline const char* const kScreens[] = {"/LOGO.SYS", "/WINDOWS/LOGOW.SYS", "/WINDOWS/LOGOS.SYS"};

inline bool qemuPresent() {
    return std::system("command -v qemu-img >/dev/null && command -v qemu-storage-daemon >/dev/null && "
                       "command -v fusermount3 >/dev/null && test -w /dev/fuse") == 0;
}

// The screens of image as QEMU reads its disk: converted to raw, then read with mtools.
inline std::vector<std::string> screensOf(const stdfs::path& image, const stdfs::path& scratch) {
    const stdfs::path raw = scratch / "read-back.raw";
    std::vector<std::string> screens;
    if (std::system(("qemu-img convert -U -O raw " + shellQuoted(image.string()) + " " + shellQuoted(raw.string()))
                        .c_str()) != 0)
        return {"<not converted>"};
    for (const char* path : kScreens)
        screens.push_back(output("MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 mtype -i " +
                                 shellQuoted(raw.string() + "@@1048576") + " ::" + path + " 2>/dev/null"));
    stdfs::remove(raw);
    return screens;
}

// What qemu-img check finds wrong with image; "" when it is sound or the
// format has no check.
inline std::string checked(const stdfs::path& image) {
    const std::string said = output("qemu-img check -U " + shellQuoted(image.string()) + " 2>&1; echo status=$?");
    if (said.find("status=0") != std::string::npos || said.find("does not support checks") != std::string::npos)
        return "";
    return said;
}

// The programs still running on anything in the drive's folder (our daemons), and the
// mounts of our exports in its runtime folder whose program has ended.
inline std::string leftBehind(const TestDrive& drive) {
    std::string left;
    process::forEachUserProcess([&](pid_t pid) {
        // The daemon, or the shell that is about to become it.
        const std::string cmdline = process::commandLine(pid);
        if (cmdline.find(drive.root().string()) != std::string::npos)
            left += cmdline.substr(0, cmdline.find('\0')) + ", process " + std::to_string(pid) + "\n";
        return true;
    });
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);) {
        if (line.find(" fuse ") == std::string::npos) continue;
        const std::size_t at = line.find(' ') + 1;
        const std::string point = line.substr(at, line.find(' ', at) - at);
        // Our programs mount in the drive's runtime folder, so other tests' mounts lie elsewhere;
        // ours are named after the program that made them, and a running one's are its own.
        if (!point.starts_with((drive.runtimeHome() / "vistrel").string() + "/")) continue;
        const std::string name = stdfs::path(point).filename().string();
        if (process::ownerGone(name.substr(0, name.find('.'))) == std::optional<bool>(true)) left += line + "\n";
    }
    return left;
}

// C: on an image in the folder "vm, disk @@ #1" (a space, a comma, "@@" and
// "#" in its name), made from a raw disk holding Windows 95 and the screens of
// seed 400; the library holds the sets Sun (seed 100) and Moon (500).
class VmDisks : public MainWindowTest {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent() || !qemuPresent())
            GTEST_SKIP() << "mtools, qemu-img, qemu-storage-daemon and FUSE are needed";
        folder = drive.root() / "vm, disk @@ #1";
        stdfs::create_directories(folder);
        fs::fstest::FatImage raw(drive.root() / "win95.raw", fs::fstest::FatImage::Layout::Partitioned);
        fs::fstest::putWindows95(raw, "WINDOWS", TestDrive::screenBytes(400), TestDrive::screenBytes(401),
                                 TestDrive::screenBytes(402));
        rawDisk = raw.file();
        makeSet("Sun", {0, 1, 2});
        makeScreens("Moon", {0, 1, 2}, 500);
    }

    stdfs::path convert(const std::string& name, const std::string& options) const {
        const stdfs::path image = folder / name;
        EXPECT_EQ(std::system(("qemu-img convert -f raw " + options + " " + shellQuoted(rawDisk.string()) + " " +
                               shellQuoted(image.string()))
                                  .c_str()),
                  0);
        return image;
    }
    std::string drivesIni(const stdfs::path& image) const {
        return "[Mounts]\nC:\\=image:" + image.string() + "\nZ:\\=/\n[Library]\nFolder=" + drive.library().string() +
               "\n";
    }
    ProgramRun vistrel(const stdfs::path& image, std::vector<std::string> args) {
        return runProgram(drive, VISTREL_CLI, drive.library(), drivesIni(image), args);
    }
    static std::vector<std::string> screensOfSeed(unsigned seed) {
        return {TestDrive::screenBytes(seed), TestDrive::screenBytes(seed + 1), TestDrive::screenBytes(seed + 2)};
    }

    stdfs::path folder, rawDisk;
};

}  // namespace vistrel::testing
