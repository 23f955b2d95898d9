// Drive C: on a virtual machine's own disk format, reached through QEMU's
// storage daemon: every kind qemu-img makes from one Windows 95 disk takes an
// install, a Randomizer run and a restore, and afterwards QEMU finds the image
// sound and holding exactly the screens; an image another program holds is
// read but never written; a Randomizer killed at random moments leaves whole
// screens, a sound image, and no daemon or mount behind. The images lie in a
// folder whose name holds a space, a comma, "@@" and "#".

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::testing {
namespace {

namespace stdfs = std::filesystem;
using fs::fstest::output;
using fs::fstest::shellQuoted;

const char* const kScreens[] = {"/LOGO.SYS", "/WINDOWS/LOGOW.SYS", "/WINDOWS/LOGOS.SYS"};

bool qemuPresent() {
    return std::system("command -v qemu-img >/dev/null && command -v qemu-storage-daemon >/dev/null && "
                       "command -v fusermount3 >/dev/null && test -w /dev/fuse") == 0;
}

// The screens of image as QEMU reads its disk: converted to raw, then read with mtools.
std::vector<std::string> screensOf(const stdfs::path& image, const stdfs::path& scratch) {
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
std::string checked(const stdfs::path& image) {
    const std::string said = output("qemu-img check -U " + shellQuoted(image.string()) + " 2>&1; echo status=$?");
    if (said.find("status=0") != std::string::npos || said.find("does not support checks") != std::string::npos)
        return "";
    return said;
}

// The daemons still running on anything in folder, and the mounts of our exports.
std::string leftBehind(const stdfs::path& folder) {
    std::string left;
    for (const auto& entry : stdfs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.starts_with("/usr/bin/qemu-storage-daemon") && cmdline.find(folder.string()) != std::string::npos)
            left += "a daemon, process " + entry.path().filename().string() + "\n";
    }
    std::ifstream mounts("/proc/self/mounts");
    for (std::string line; std::getline(mounts, line);)
        if (line.find(" fuse ") != std::string::npos && line.find("/vistrel") != std::string::npos) left += line + "\n";
    return left;
}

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

TEST_F(VmDisks, AQcow2ImageTakesAnInstallTheRandomizerAndARestore) {
    const stdfs::path image = convert("win95.qcow2", "-O qcow2");
    ProgramRun run = vistrel(image, {"install", "Sun"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(100));
    run = vistrel(image, {"status"});
    EXPECT_EQ(run.out.substr(0, run.out.find("Random")),
              "c:\\logo.sys: as in Sun\nC:\\WINDOWS\\logow.sys: as in Sun\nC:\\WINDOWS\\logos.sys: as in Sun\n");

    run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> randomized = screensOf(image, drive.root());
    EXPECT_TRUE(randomized == screensOfSeed(100) || randomized == screensOfSeed(500) ||
                randomized == screensOfSeed(400));

    run = vistrel(image, {"restore"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The first install saved the image's own screens, read through QEMU.
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logow.sys")), TestDrive::screenBytes(401));
    EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(400));
    EXPECT_EQ(checked(image), "");
    EXPECT_EQ(leftBehind(drive.root()), "");
}

TEST_F(VmDisks, EveryKindQemuReadsIsWrittenWhereTheVirtualMachineReadsIt) {
    struct Kind {
        const char* name;
        const char* file;
        const char* options;
    };
    const Kind kinds[] = {
        {"qcow2, old version", "win95 v2.qcow2", "-O qcow2 -o compat=0.10"},
        {"VDI", "win95.vdi", "-O vdi"},
        {"VMDK, sparse", "win95.vmdk", "-O vmdk"},
        {"VMDK, flat", "win95 flat.vmdk", "-O vmdk -o subformat=monolithicFlat"},
        {"VMDK, split", "win95 split.vmdk", "-O vmdk -o subformat=twoGbMaxExtentSparse"},
        {"VHDX", "win95.vhdx", "-O vhdx"},
        {"VHD, dynamic", "win95.vhd", "-O vpc"},
        {"VHD, fixed", "win95 fixed.vhd", "-O vpc -o subformat=fixed"},
        {"qcow2 named as a raw image", "win95.img", "-O qcow2"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const stdfs::path image = convert(kind.file, kind.options);
        const ProgramRun run = vistrel(image, {"install", "Moon"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(500));
        EXPECT_EQ(checked(image), "");
    }
    EXPECT_EQ(leftBehind(drive.root()), "");
}

TEST_F(VmDisks, AnOverlayIsWrittenAndItsBaseIsNot) {
    const stdfs::path base = convert("base.qcow2", "-O qcow2");
    const stdfs::path top = folder / "top.qcow2";
    ASSERT_EQ(std::system(("qemu-img create -q -f qcow2 -F qcow2 -b " + shellQuoted(base.string()) + " " +
                           shellQuoted(top.string()))
                              .c_str()),
              0);
    const std::string baseBefore = TestDrive::read(base);

    const ProgramRun run = vistrel(top, {"install", "Sun"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screensOf(top, drive.root()), screensOfSeed(100));
    EXPECT_EQ(TestDrive::read(base), baseBefore);
    EXPECT_EQ(checked(top), "");
}

TEST_F(VmDisks, AnImageAnotherProgramHoldsIsReadAndNeverWritten) {
    const stdfs::path image = convert("held.qcow2", "-O qcow2");
    // A daemon of QEMU's own with the image open for writing and QEMU's lock on
    // it, as a virtual machine running on it holds it.
    const stdfs::path other = drive.root() / "other-view";
    std::ofstream(other).put('\0');
    const std::string pidFile = (drive.root() / "holder.pid").string();
    std::string quotedImage = image.string();
    for (std::size_t at = quotedImage.find(','); at != std::string::npos; at = quotedImage.find(',', at + 2))
        quotedImage.insert(at, ",");
    ASSERT_EQ(std::system(("qemu-storage-daemon --daemonize --pidfile " + shellQuoted(pidFile) +
                           " --blockdev " + shellQuoted("driver=file,node-name=f,filename=" + quotedImage) +
                           " --blockdev driver=qcow2,node-name=q,file=f --export " +
                           shellQuoted("type=fuse,id=e,node-name=q,writable=on,mountpoint=" + other.string()))
                              .c_str()),
              0);
    const std::string before = TestDrive::read(image);

    ProgramRun run = vistrel(image, {"install", "Sun"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the disk image " + image.string() + " is in use: it is locked by qemu-storage-daemon"),
              std::string::npos)
        << run.err;
    run = vistrel(image, {"status"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "c:\\logo.sys: as in Originals") << run.out;

    std::system(("kill $(cat " + shellQuoted(pidFile) + ")").c_str());
    for (int i = 0; i < 200 && stdfs::exists(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TestDrive::read(image), before) << "the image was written while another program held it";
    EXPECT_EQ(leftBehind(drive.root()), "");
}

// A VHD's footer (at its end, and a copy at the start of a dynamic one) with
// its disk type changed, and its checksum made again.
void setVhdType(std::string& bytes, std::uint32_t type) {
    for (std::size_t at : {std::size_t(0), bytes.size() - 512}) {
        char* footer = bytes.data() + at;
        for (int i = 0; i < 4; ++i) footer[60 + i] = char(type >> (24 - 8 * i));
        std::memset(footer + 64, 0, 4);
        std::uint32_t sum = 0;
        for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(footer[i]);
        sum = ~sum;
        for (int i = 0; i < 4; ++i) footer[64 + i] = char(sum >> (24 - 8 * i));
    }
}

TEST_F(VmDisks, AnEncryptedImageAndADifferencingVhdAreRefusedWithTheirReasons) {
    const stdfs::path secret = folder / "secret.qcow2";
    ASSERT_EQ(std::system(("qemu-img create -q -f qcow2 --object secret,id=s,data=pw -o "
                           "encrypt.format=luks,encrypt.key-secret=s,encrypt.iter-time=10 " +
                           shellQuoted(secret.string()) + " 16M")
                              .c_str()),
              0);
    // A differencing VHD as Virtual PC leaves one; QEMU would read it without its parent.
    const stdfs::path child = convert("child.vhd", "-O vpc");
    std::string bytes = TestDrive::read(child);
    setVhdType(bytes, 4);
    std::ofstream(child, std::ios::binary | std::ios::trunc) << bytes;

    const std::pair<stdfs::path, std::string> cases[] = {
        {secret, "it is a qcow2 image; it is encrypted, and Vistrel opens no image that needs a secret (decrypt it "
                 "with qemu-img convert first)"},
        {child, "it is a differencing VHD; QEMU cannot read the parent image it builds on; merge it into its parent "
                "first"},
    };
    for (const auto& [image, why] : cases) {
        const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Randomizer: use disk image " + image.string() + ": " + why + "; nothing was installed\n");
    }
    EXPECT_EQ(TestDrive::read(child), bytes);
}

TEST_F(VmDisks, ARandomizerKilledAtRandomMomentsLeavesWholeScreensASoundImageAndNothingRunning) {
    const stdfs::path image = convert("win95.qcow2", "-O qcow2");
    ASSERT_EQ(vistrel(image, {"install", "Sun"}).status, 0);

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    ASSERT_EQ(runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image)).status, 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> moment(0, runTime.count());
    const std::vector<std::vector<std::string>> sets = {screensOfSeed(100), screensOfSeed(500), screensOfSeed(400)};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t randomizer = startProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
        ASSERT_GT(randomizer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(randomizer, SIGKILL);
        ::waitpid(randomizer, nullptr, 0);
        // The daemon is told to end as the Randomizer ends, and takes a moment.
        for (int i = 0; i < 500 && !leftBehind(drive.root()).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(leftBehind(drive.root()), "");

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
    EXPECT_EQ(leftBehind(drive.root()), "");
}

}  // namespace
}  // namespace vistrel::testing
