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

#include "tests/platform/DiskLayouts.h"
#include "tests/platform/VmDisks.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

constexpr long kVolume = 1024 * 1024;  // where FatImage's partition starts

// The 32-byte folder entry of the file whose 8.3 name is name11 ("LOGO    SYS") in the root of the volume
// at volume bytes into the disk.
std::size_t entryOf(const std::string& bytes, const std::string& name11, long volume = kVolume) {
    const std::size_t at = bytes.find(name11, std::size_t(volume));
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
    const std::string checked = "nothing was written. Let ScanDisk repair it in the virtual machine, or fsck.fat -a";
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::vector<std::string> said;  // parts of what the install says
    };
    const std::vector<Case> cases = {
        // A boot sector that fsck.fat will not read past is no drive at all, for reading either.
        {"a boot sector with 255 FATs", [](std::string& b) { b[kVolume + 16] = char(255); },
         {"its FAT boot sector gives it 255 FATs, where a FAT file system has 1 or 2 (the disk is damaged"}},
        {"a boot sector with 65,535 root entries",
         [](std::string& b) { b[kVolume + 17] = char(0xFF), b[kVolume + 18] = char(0xFF); },
         {"its FAT boot sector gives its root folder 65535 entries, which do not fill whole sectors"}},
        {"MSDOS.SYS cross-linked with LOGO.SYS",
         [](std::string& b) {
             const std::size_t msdos = entryOf(b, "MSDOS   SYS"), logo = entryOf(b, "LOGO    SYS");
             std::memcpy(&b[msdos + 26], &b[logo + 26], 2);
         },
         {"the FAT file system of the disk image ", " is damaged: ", "share clusters", checked}},
        {"LOGO.SYS running past its clusters",
         [](std::string& b) {
             const std::size_t logo = entryOf(b, "LOGO    SYS");
             b[logo + 30] = char(0x10);  // a megabyte more than its chain holds
         },
         {"the FAT file system of the disk image ", " is damaged: ", "File size is", checked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path file = drive.root() / "damaged.img";
        stdfs::copy_file(image->file(), file, stdfs::copy_options::overwrite_existing);
        patch(file, c.damage);
        const std::string before = TestDrive::read(file);
        const ProgramRun run = install(file);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
        for (const std::string& part : c.said) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_TRUE(TestDrive::read(file) == before) << "not a byte of the image changed";
    }
}

TEST_F(DamagedDisks, ADamagedPartitionOfTheWindowsFolderStopsTheInstallBeforeDriveCIsWritten) {
    const fs::fstest::DiskLayoutCase onD{"D:", 48,
                                         {{2048, 30720, "6", true, 16}, {32768, 0, "5", false, 0}, {34816, 61440, "6", false, 16}},
                                         false, 2048, 34816, "D:\\WINDOWS", "WINDOWS", {}};
    const stdfs::path file = drive.root() / "ond.img";
    fs::fstest::makeLaidOutDisk(file, onD);
    fs::fstest::partitionAt(file, 2048).put("/LOGO.SYS", TestDrive::screenBytes(400));
    fs::fstest::partitionAt(file, 34816).put("/WINDOWS/LOGOW.SYS", TestDrive::screenBytes(401));
    fs::fstest::partitionAt(file, 34816).put("/WINDOWS/LOGOS.SYS", TestDrive::screenBytes(402));
    patch(file, [](std::string& b) {
        std::memcpy(&b[entryOf(b, "LOGOW   SYS", 34816 * 512) + 26], &b[entryOf(b, "LOGOS   SYS", 34816 * 512) + 26], 2);
    });
    const std::string before = TestDrive::read(file);
    const ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(),
                                      "[Mounts]\nC:\\=image:" + file.string() + "#1\nD:\\=image:" + file.string() +
                                          "#5\nZ:\\=/\n[Windows]\nDirectory=D:\\WINDOWS\n[Library]\nFolder=" +
                                          drive.library().string() + "\n",
                                      {"install", "Sun"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("(partition 5) is damaged: "), std::string::npos) << run.err;
    EXPECT_TRUE(TestDrive::read(file) == before) << "not a byte of the disk changed, on C: either";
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
    auto crossLink = [](const char* a, const char* b) {
        return [a, b](std::string& bytes) { std::memcpy(&bytes[entryOf(bytes, a) + 26], &bytes[entryOf(bytes, b) + 26], 2); };
    };
    patch(image->file(), crossLink("IO      SYS", "COMMAND COM"));
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, image->file().c_str(), times, 0), 0);
    EXPECT_EQ(install(image->file()).status, 0) << "unchanged since the last checked write";
    // ...and once anything else has changed the image, it is checked again.
    patch(image->file(), crossLink("IO      SYS", "MSDOS   SYS"));
    const ProgramRun run = install(image->file());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
}

TEST_F(DamagedDisks, ARecordOfTheLastCheckedWriteCutShortIsNone) {
    ASSERT_EQ(install(image->file()).status, 0);
    struct stat was {};
    ASSERT_EQ(::stat(image->file().c_str(), &was), 0);
    patch(image->file(), [](std::string& bytes) {
        std::memcpy(&bytes[entryOf(bytes, "IO      SYS") + 26], &bytes[entryOf(bytes, "COMMAND COM") + 26], 2);
    });
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, image->file().c_str(), times, 0), 0);
    // The record is written without waiting for the disk: a crash may leave
    // it without its last line, which must make it no record at all.
    int records = 0;
    for (const auto& entry : stdfs::directory_iterator(drive.stateHome() / "vistrel" / "images")) {
        std::string text = TestDrive::read(entry.path());
        ASSERT_EQ(text.substr(text.size() - 4), "end\n") << text;
        text.resize(text.size() - 4);
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
        ++records;
    }
    ASSERT_EQ(records, 1);
    const ProgramRun run = install(image->file());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vistrel::testing
