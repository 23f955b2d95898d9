// A disk image is written only when it is sound: a volume fsck.fat finds
// damaged (a boot sector it refuses, cross-linked files, a file that runs
// past its clusters) or a qcow2 qemu-img check finds damaged takes no
// install, which says why and what to do, and not a byte of the image
// changes. A name fsck.fat only calls bad is no damage. An image found as
// Vistrel's last checked write left it is not checked again.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "tests/platform/VmDisks.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

constexpr long kVolume = 1024 * 1024;  // where FatImage's partition starts

// The 32-byte folder entry of the file whose 8.3 name is name11 ("LOGO    SYS") in the root of the volume.
std::size_t entryOf(const std::string& bytes, const std::string& name11) {
    const std::size_t at = bytes.find(name11, std::size_t(kVolume));
    EXPECT_NE(at, std::string::npos) << name11;
    return at;
}

void patch(const stdfs::path& file, const std::function<void(std::string&)>& change) {
    std::string bytes = TestDrive::read(file);
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedDisks : public MainWindowTest {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk, mtools and fsck.fat are needed";
        image = std::make_unique<FatImage>(drive.root() / "win95.img", FatImage::Layout::Partitioned);
        fs::fstest::putWindows95(*image, "WINDOWS", TestDrive::screenBytes(400), TestDrive::screenBytes(401),
                                 TestDrive::screenBytes(402));
        makeSet("Sun", {0, 1, 2});
    }
    std::string drivesIni(const stdfs::path& file) const {
        return "[Mounts]\nC:\\=image:" + file.string() + "\nZ:\\=/\n[Library]\nFolder=" + drive.library().string() + "\n";
    }
    ProgramRun install(const stdfs::path& file) {
        return runProgram(drive, VISTREL_CLI, drive.library(), drivesIni(file), {"install", "Sun"});
    }

    std::unique_ptr<FatImage> image;
};

TEST_F(DamagedDisks, ADamagedVolumeTakesNoInstallAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::string found;  // fsck.fat's words, a part of them
    };
    const std::vector<Case> cases = {
        {"a boot sector with 255 FATs", [](std::string& b) { b[kVolume + 16] = char(255); },
         "Currently, only 1 or 2 FATs are supported, not 255."},
        {"a boot sector with 65,535 root entries",
         [](std::string& b) { b[kVolume + 17] = char(0xFF), b[kVolume + 18] = char(0xFF); },
         "Root directory (65535 entries) doesn't span an integral number of sectors."},
        {"MSDOS.SYS cross-linked with LOGO.SYS",
         [](std::string& b) {
             const std::size_t msdos = entryOf(b, "MSDOS   SYS"), logo = entryOf(b, "LOGO    SYS");
             std::memcpy(&b[msdos + 26], &b[logo + 26], 2);
         },
         "share clusters"},
        {"LOGO.SYS running past its clusters",
         [](std::string& b) {
             const std::size_t logo = entryOf(b, "LOGO    SYS");
             b[logo + 30] = char(0x10);  // a megabyte more than its chain holds
         },
         "File size is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path file = drive.root() / "damaged.img";
        stdfs::copy_file(image->file(), file, stdfs::copy_options::overwrite_existing);
        patch(file, c.damage);
        const std::string before = TestDrive::read(file);
        const ProgramRun run = install(file);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("the FAT file system of the disk image " + file.string() + " is damaged: "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.found), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written. Let ScanDisk repair it in the virtual machine, or fsck.fat -a"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(TestDrive::read(file) == before) << "not a byte of the image changed";
    }
}

TEST_F(DamagedDisks, AQcow2CutShortTakesNoInstall) {
    if (!qemuPresent()) GTEST_SKIP() << "qemu-img and qemu-storage-daemon are needed";
    const stdfs::path qcow = drive.root() / "win95.qcow2";
    FatImage::run("qemu-img convert -O qcow2 " + shellQuoted(image->file().string()) + " " + shellQuoted(qcow.string()));
    ASSERT_EQ(::truncate(qcow.c_str(), off_t(stdfs::file_size(qcow) / 2)), 0);
    const std::string before = TestDrive::read(qcow);
    const ProgramRun run = install(qcow);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the disk image " + qcow.string() + " is damaged (qemu-img check: "), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("nothing was written. Let qemu-img check -r all repair it"), std::string::npos) << run.err;
    EXPECT_TRUE(TestDrive::read(qcow) == before);
    EXPECT_EQ(leftBehind(drive), "");
}

TEST_F(DamagedDisks, ANameWithControlCharactersIsNoDamageAndNoObstacle) {
    image->put("/QQQQQQQQ.SYS", "odd");
    patch(image->file(), [](std::string& b) { b.replace(entryOf(b, "QQQQQQQQSYS"), 8, "\x01\x1b[31mX\x07"); });
    ASSERT_NE(image->fsck().find("Bad short file name"), std::string::npos) << "fsck.fat calls it bad";
    ProgramRun run = install(image->file());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(image->read("/LOGO.SYS"), TestDrive::screenBytes(100));
    run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image->file()));
    EXPECT_EQ(run.status, 0) << run.err;
    run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni(image->file()), {"undo"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(image->read("/LOGO.SYS"), TestDrive::screenBytes(400)) << "the screen from before the install";
    EXPECT_EQ(image->read("/\x01\x1b[31mX\x07.SYS"), "odd") << "the odd name is left as it was";
}

TEST_F(DamagedDisks, AnImageAsOurLastCheckedWriteLeftItIsNotCheckedAgain) {
    ASSERT_EQ(install(image->file()).status, 0);
    // Damage that leaves the image file's stamp as our write left it is not looked for...
    struct stat was {};
    ASSERT_EQ(::stat(image->file().c_str(), &was), 0);
    patch(image->file(), [](std::string& b) { b[entryOf(b, "LOGOW   SYS") + 30] = char(0x10); });
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, image->file().c_str(), times, 0), 0);
    EXPECT_EQ(install(image->file()).status, 0) << "unchanged since the last checked write";
    // ...and once anything else has changed the image, it is checked again.
    patch(image->file(), [](std::string& b) { b[entryOf(b, "LOGOS   SYS") + 30] = char(0x10); });
    const ProgramRun run = install(image->file());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vistrel::testing
