// Every disk layout Windows 95, 98 and ME leave, in every format: `vistrel
// drive C: IMAGE` maps the letters as DOS gives them and the Windows folder
// as MSDOS.SYS names it, and an install then writes the three screens where
// Windows reads them, and nowhere else: LOGO.SYS in the root of the boot
// partition, the other two in the Windows folder, on whichever partition.

#include <gtest/gtest.h>

#include "tests/platform/DiskLayouts.h"
#include "tests/platform/VmDisks.h"

namespace vistrel::testing {
namespace {

using fs::fstest::DiskLayoutCase;
using fs::fstest::LaidOutPartition;
using fs::fstest::partitionAt;

// Sectors: a 1 MiB gap first, as the tools leave it.
const std::vector<DiskLayoutCase> kLayouts = {
    {"one FAT16 partition", 24, {{2048, 47104, "6", true, 16}}, false, 2048, 2048, "C:\\WINDOWS", "WINDOWS", {}},
    {"FAT32 with an LBA type", 48, {{2048, 96256, "c", true, 32}}, false, 2048, 2048, "C:\\WINDOWS", "WINDOWS", {}},
    {"Windows on the active second partition", 32,
     {{2048, 20480, "6", false, 16}, {22528, 43008, "e", true, 16}}, false, 22528, 22528, "C:\\WIN95", "WIN95", {2048}},
    {"a hidden partition before Windows", 32,
     {{2048, 20480, "16", false, 16}, {22528, 43008, "6", true, 16}}, false, 22528, 22528, "C:\\WINDOWS", "WINDOWS",
     {2048}},
    {"the Windows folder on the first logical drive", 48,
     {{2048, 30720, "6", true, 16}, {32768, 0, "5", false, 0}, {34816, 61440, "6", false, 16}}, false, 2048, 34816,
     "D:\\WINDOWS", "WINDOWS", {}},
    {"the Windows folder on the second logical drive", 64,
     {{2048, 30720, "6", true, 16}, {32768, 0, "5", false, 0}, {34816, 40960, "6", false, 16},
      {77824, 51200, "e", false, 16}},
     false, 2048, 77824, "E:\\WIN98", "WIN98", {34816}},
    {"a superfloppy", 16, {}, true, 0, 0, "C:\\WINDOWS", "WINDOWS", {}},
};

// The table's number of the partition that starts at start: 1-4 in order,
// the logical drives after the extended one 5, 6, ...
int partitionNumber(const DiskLayoutCase& c, long start) {
    // The logical count starts at 4 and is raised before use, so the first logical drive is 5
    // however few primary partitions there are. In the layout with two logical drives the starts
    // 2048, 32768, 34816 and 77824 get the numbers 1, 2, 5 and 6.
    int primary = 0, logical = 4;
    bool inExtended = false;
    for (const LaidOutPartition& p : c.partitions) {
        const int number = inExtended ? ++logical : ++primary;
        // Set only after the number is taken: the extended partition itself keeps a primary
        // number, and what follows it is logical. A layout must therefore list its primary
        // partitions before the extended one.
        if (p.type == "5") inExtended = true;
        if (p.start == start) return number;
    }
    // No partition starts there, as on a superfloppy, whose list is empty.
    return 0;
}

struct Format {
    // Also the suffix of the test's name, once its spaces are removed.
    const char* name;
    const char* file;
    const char* options;  // for qemu-img convert; "" keeps the raw disk
};

// Runs the same layouts in each format. The raw format is marked by empty options, which the
// fixture and the test both check to leave out the steps that need qemu-img.
class DiskLayouts : public VmDisks, public ::testing::WithParamInterface<Format> {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed";
        // The raw disk goes past VmDisks::SetUp straight to MainWindowTest::SetUp, so the folder
        // and the set Sun have to be made here.
        if (std::string(GetParam().options).empty()) {
            MainWindowTest::SetUp();
            folder = drive.root() / "vm, disk @@ #1";
            stdfs::create_directories(folder);
            makeSet("Sun", {0, 1, 2});
            return;
        }
        VmDisks::SetUp();
    }

    // The raw disk as QEMU reads it from the image.
    stdfs::path asRaw(const stdfs::path& image) const {
        // A raw disk is already in the form that partitionAt reads, so no copy is made.
        if (std::string(GetParam().options).empty()) return image;
        const stdfs::path raw = drive.root() / "read-back.raw";
        // The option -U lets qemu-img open the image without taking its lock. Each layout
        // overwrites the same raw file, so a path returned earlier shows the newest layout.
        fs::fstest::FatImage::run("qemu-img convert -U -O raw " + shellQuoted(image.string()) + " " +
                                  shellQuoted(raw.string()));
        return raw;
    }
};

TEST_P(DiskLayouts, AnInstallWritesWhereWindowsReadsOnEveryLayout) {
    const std::string library = "[Library]\nFolder=" + drive.library().string() + "\n";
    for (const DiskLayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const stdfs::path raw = drive.root() / "layout.raw";
        fs::fstest::makeLaidOutDisk(raw, c);
        // A decoy where Windows is on another partition: a folder named WINDOWS on the boot
        // partition. A search by folder name would settle on it, while the install must go by the
        // folder that MSDOS.SYS names.
        if (c.windowsStart != c.bootStart) partitionAt(raw, c.bootStart).put("/WINDOWS/WIN.COM", "not the Windows folder");
        stdfs::path image = raw;
        if (!std::string(GetParam().options).empty()) {
            image = folder / GetParam().file;
            // The file name is the same for every layout, so the image of the layout before is
            // removed first.
            stdfs::remove(image);
            fs::fstest::FatImage::run("qemu-img convert -f raw " + std::string(GetParam().options) + " " +
                                      shellQuoted(raw.string()) + " " + shellQuoted(image.string()));
        }

        ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), library, {"drive", "C:", image.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Read back after the drive command so that the later runs use exactly the mapping it
        // wrote.
        const std::string ini = TestDrive::read(drive.root() / "config" / "vistrel" / "drives.ini");
        // A superfloppy has no partition table, so its mapping carries no number after the image's
        // path.
        const auto number = [&](long start) {
            return c.bare ? std::string() : "#" + std::to_string(partitionNumber(c, start));
        };
        std::string mounts = "C:\\=image:" + image.string() + number(c.bootStart) + "\n";
        if (c.winDir[0] != 'C') mounts = c.winDir.substr(0, 3) + "=image:" + image.string() + number(c.windowsStart) + "\n" + mounts;
        // The two mappings are looked for one by one, so their order in the file does not matter.
        // With Windows on C: there is only one, and the part after it is empty and found at once;
        // the check below covers the mapping itself.
        EXPECT_NE(ini.find(mounts.substr(mounts.find('\n') + 1)), std::string::npos) << ini;
        EXPECT_NE(ini.find(mounts.substr(0, mounts.find('\n') + 1)), std::string::npos) << ini;
        EXPECT_NE(ini.find("Directory=" + c.winDir + "\n"), std::string::npos) << ini;

        run = runProgram(drive, VISTREL_CLI, drive.library(), ini, {"install", "Sun"});
        ASSERT_EQ(run.status, 0) << run.err;
        run = runProgram(drive, VISTREL_CLI, drive.library(), ini, {"status"});
        // Only the part before "Random" is compared, the three screens with the set each one
        // matches.
        EXPECT_EQ(run.out.substr(0, run.out.find("Random")),
                  "c:\\logo.sys: as in Sun\n" + c.winDir + "\\logow.sys: as in Sun\n" + c.winDir + "\\logos.sys: as in Sun\n");

        // The Randomizer writes to the same places.
        std::filesystem::remove_all(drive.lib("Moon"));
        // The read-back below expects Sun's screens 100 to 102 after this run too, so Sun has to
        // be what it picks; that is why Moon is removed first.
        run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), ini);
        EXPECT_EQ(run.status, 0) << run.err;

        // Read once, after both programs have written, so the checks below cover what the two runs
        // left together.
        const stdfs::path disk = asRaw(image);
        const std::string folderPath = "/" + c.windowsFolder + "/";
        EXPECT_EQ(partitionAt(disk, c.bootStart).read("/LOGO.SYS"), TestDrive::screenBytes(100));
        EXPECT_EQ(partitionAt(disk, c.windowsStart).read(folderPath + "LOGOW.SYS"), TestDrive::screenBytes(101));
        EXPECT_EQ(partitionAt(disk, c.windowsStart).read(folderPath + "LOGOS.SYS"), TestDrive::screenBytes(102));
        if (c.windowsStart != c.bootStart) {
            // A file that is not there reads as "<failed>". The decoy folder must have stayed
            // without screens.
            EXPECT_EQ(partitionAt(disk, c.bootStart).read("/WINDOWS/LOGOW.SYS"), "<failed>") << "not where Windows reads";
            EXPECT_EQ(partitionAt(disk, c.windowsStart).read("/LOGO.SYS"), "<failed>") << "not where Windows reads";
        }
        // Partitions that hold neither the boot files nor Windows, hidden ones among them, must
        // not have received a screen.
        for (long start : c.untouched) EXPECT_EQ(partitionAt(disk, start).read("/LOGO.SYS"), "<failed>");
        if (!std::string(GetParam().options).empty()) {
            EXPECT_EQ(checked(image), "");
        }
    }
    EXPECT_EQ(leftBehind(drive), "");
}

// Three tests, each going through the whole list of layouts.
INSTANTIATE_TEST_SUITE_P(Formats, DiskLayouts,
                         ::testing::Values(Format{"raw", "", ""}, Format{"qcow2", "win95.qcow2", "-O qcow2"},
                                           Format{"dynamic VHD", "win95.vhd", "-O vpc"}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "dynamic VHD" becomes "dynamicVHD".
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace vistrel::testing
