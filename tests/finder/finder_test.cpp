// The look for Windows 95 disks: what it finds inside each kind of disk,
// how it ranks them, where it looks and where not, that it writes nothing,
// and choosing a disk as a drive in drives.ini.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "finder/DiskProbe.h"
#include "finder/DriveSetting.h"
#include "finder/FindDisks.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/DiskLayouts.h"
#include "tests/platform/VmDisks.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::finder {
namespace {

using fs::fstest::FatImage;
using fs::fstest::TwoPartitionDisk;
using fs::fstest::putWindows95;
using testing::TestDrive;
namespace stdfs = std::filesystem;

// Builds real disk images in a temporary home folder and runs the finder over them. probeDisk
// looks into one path, findWindowsDisks gathers and ranks candidates from settings, mounts and the
// home folder, and checkDrive with writeDriveChoice turns one of them into lines of drives.ini,
// which loadMounts reads back. The tests share the places set up here, including a mount table of
// their own, so the disks mounted on the machine running them play no part.
class Finder : public ::testing::Test {
protected:
    // This is done in SetUp because GTEST_SKIP returns from the function it stands in, and a skip
    // here keeps the test body from running without the tools it needs.
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        places.home = drive.root() / "home";
        places.configHome = places.home / ".config";
        places.dataHome = places.home / ".local/share";
        places.mountInfo = drive.root() / "mountinfo";
        stdfs::create_directories(places.home);
        // The table starts with a single ext4 root, which adds no candidate. A test that wants a
        // mounted FAT file system appends its own line.
        std::ofstream(places.mountInfo) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    }

    // Creates the parent folders but not the file, so the path can go straight to an image
    // constructor or to a command that makes the file, or stand for one that is missing.
    stdfs::path home(const std::string& relative) {
        const stdfs::path path = places.home / relative;
        stdfs::create_directories(path.parent_path());
        return path;
    }
    void write(const stdfs::path& file, const std::string& text) {
        stdfs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Gives paths relative to the home folder in the order of the result, so a comparison checks
    // the ranking as well as the set.
    std::vector<std::string> found(const FindResult& result) {
        std::vector<std::string> paths;
        for (const Candidate& c : result.candidates) paths.push_back(c.path.lexically_relative(places.home).string());
        return paths;
    }

    TestDrive drive;
    FindPlaces places;
};

TEST_F(Finder, LooksInsideEachKindOfDisk) {
    // The last three arguments line up with the three flags in screens: "logo", "" and "logos" are
    // expected back as true, false, true, an empty text leaving that screen out.
    FatImage win95(home("win95.img"), FatImage::Layout::Partitioned);
    putWindows95(win95, "WIN95", "logo", "", "logos");
    FatImage win31(home("win31.img"), FatImage::Layout::Bare);
    win31.put("/IO.SYS", "io", "+h +s");
    // Under Windows 95 this file is a short text; here 40000 bytes of 0xE9 stand for a binary
    // kernel. The probe has to go by the content, since the name is the same. With WIN.COM present
    // the result is Windows 3, without it plain DOS.
    win31.put("/MSDOS.SYS", std::string(40000, '\xe9'), "+h +s");
    win31.put("/WINDOWS/WIN.COM", "win");
    win31.put("/WINDOWS/LOGOW.SYS", "w");
    FatImage dos(home("dos.vhd"), FatImage::Layout::Partitioned);
    dos.put("/MSDOS.SYS", std::string(40000, '\xe9'), "+h +s");  // the DOS kernel, not Windows 95's text
    // The argument is the disk type in the VHD footer: 2 is fixed, 3 dynamic and 4 differencing.
    // Only the fixed kind holds its sectors in plain order, so it alone is looked into here.
    dos.appendVhdFooter(2);
    FatImage dynamic(home("dynamic.vhd"), FatImage::Layout::Partitioned);
    dynamic.appendVhdFooter(3);
    TwoPartitionDisk two(home("two.img"));
    two.partition(1).put("/DATA/README.TXT", "data");
    TwoPartitionDisk::Partition second = two.partition(2);
    putWindows95(second);
    // Windows whose folder lies on the first logical drive, D:, as MSDOS.SYS names it.
    const fs::fstest::DiskLayoutCase onD{"D:", 48,
                                         {{2048, 30720, "6", true, 16}, {32768, 0, "5", false, 0}, {34816, 61440, "6", false, 16}},
                                         false, 2048, 34816, "D:\\WINDOWS", "WINDOWS", {}};
    fs::fstest::makeLaidOutDisk(home("ond.img"), onD);
    // 34816 is the start of the logical drive in the layout above, which is numbered partition 5.
    // LOGOW.SYS goes there, while the MSDOS.SYS that names D:\WINDOWS is on partition 1.
    fs::fstest::partitionAt(home("ond.img"), 34816).put("/WINDOWS/LOGOW.SYS", "w");
    // The length is given because the text contains NUL bytes; built from the bare literal, the
    // string would end after the four magic bytes. The zeros that follow make no usable image, so
    // this file must report a problem whether or not QEMU is installed.
    write(home("qemu.qcow2"), std::string("QFI\xfb\0\0\0\3", 8) + std::string(4096, '\0'));
    std::string vdi(1024, '\0');
    // A VDI file carries its signature at offset 64, after a text header, so a check of the first
    // bytes alone would miss it.
    vdi.replace(64, 4, "\x7f\x10\xda\xbe");
    write(home("vbox.vdi"), vdi);
    write(home("vmware.vmdk"), "KDMV" + std::string(1020, '\0'));
    write(home("hyperv.vhdx"), "vhdxfile" + std::string(1016, '\0'));
    FatImage differencing(home("child.vhd"), FatImage::Layout::Bare);
    differencing.appendVhdFooter(4);
    write(home("text.img"), std::string(4 << 20, 'a'));
    write(home("C/MSDOS.SYS"), fs::fstest::msdosSys("C:\\WINDOWS"));
    // The folder and file are in lower case while MSDOS.SYS says C:\WINDOWS. The probe has to
    // match names without regard to case even on a file system that tells cases apart.
    write(home("C/windows/win.com"), "win");
    write(home("C/windows/logow.sys"), "w");
    const bool qemu = testing::qemuPresent();
    if (qemu) {
        // The same disks in QEMU's own format: every partition is looked into through QEMU's view.
        FatImage::run("qemu-img convert -O qcow2 " + fs::fstest::shellQuoted(two.file().string()) + " " +
                      fs::fstest::shellQuoted(home("two.qcow2").string()));
        FatImage::run("qemu-img convert -O qcow2 " + fs::fstest::shellQuoted(home("ond.img").string()) + " " +
                      fs::fstest::shellQuoted(home("ond.qcow2").string()));
    }

    struct Case {
        std::string path;
        DiskKind kind;
        std::string problem;  // a part of it
        std::vector<std::pair<int, std::string>> volumes;  // partition, Windows folder
        WindowsSystem system;  // of the volume that would be C:
        WindowsClue clue;      // of the Windows volume
        std::array<bool, 3> screens;
        // Zero means the size is not compared. For the fixed VHD the expected value is 16 << 20,
        // which is 16777216 bytes, leaving out the footer at the end of the file.
        std::uint64_t size = 0;  // of the disk, when it is not the file's
    };
    // Partition 0 stands for a volume without a partition table: a bare image or a folder. In
    // ond.img the Windows folder is reported on partition 1, whose MSDOS.SYS names it, although
    // the files lie on partition 5. missing.img is never created and expects the system's own
    // error text.
    std::vector<Case> cases = {
        {"win95.img", DiskKind::Raw, "", {{1, "C:\\WIN95"}}, WindowsSystem::Windows9x, WindowsClue::MsDosSys, {true, false, true}},
        {"win31.img", DiskKind::Raw, "", {{0, "C:\\WINDOWS"}}, WindowsSystem::Windows3, WindowsClue::None, {}},
        {"dos.vhd", DiskKind::FixedVhd, "", {{1, ""}}, WindowsSystem::Dos, WindowsClue::None, {}, 16 << 20},
        {"dynamic.vhd", DiskKind::DynamicVhd, "it is a dynamic VHD", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"two.img", DiskKind::Raw, "", {{1, ""}, {2, "C:\\WINDOWS"}}, WindowsSystem::Windows9x, WindowsClue::MsDosSys,
         {false, false, false}},
        {"ond.img", DiskKind::Raw, "", {{1, "D:\\WINDOWS"}, {5, ""}}, WindowsSystem::Windows9x, WindowsClue::MsDosSys,
         {false, true, false}},
        {"qemu.qcow2", DiskKind::Qcow2, "qcow2", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"vbox.vdi", DiskKind::Vdi, "VirtualBox (VDI) image", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"vmware.vmdk", DiskKind::Vmdk, "VMware (VMDK) image", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"hyperv.vhdx", DiskKind::Vhdx, "Hyper-V (VHDX) image", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"child.vhd", DiskKind::DifferencingVhd, "differencing VHD", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"text.img", DiskKind::Raw, "neither a partition table nor a FAT file system", {}, WindowsSystem::None,
         WindowsClue::None, {}},
        {"missing.img", DiskKind::Unknown, "No such file or directory", {}, WindowsSystem::None, WindowsClue::None, {}},
        {"C", DiskKind::Folder, "", {{0, "C:\\WINDOWS"}}, WindowsSystem::Windows9x, WindowsClue::MsDosSys,
         {false, true, false}},
    };
    if (qemu) {
        // The size is that of the disk the guest sees, 24 << 20 or 25165824 bytes, and not that of
        // the qcow2 file. The volumes must equal those of the raw two.img it was converted from.
        cases.push_back({"two.qcow2", DiskKind::Qcow2, "", {{1, ""}, {2, "C:\\WINDOWS"}}, WindowsSystem::Windows9x,
                         WindowsClue::MsDosSys, {false, false, false}, 24 << 20});
        cases.push_back({"ond.qcow2", DiskKind::Qcow2, "", {{1, "D:\\WINDOWS"}, {5, ""}}, WindowsSystem::Windows9x,
                         WindowsClue::MsDosSys, {false, true, false}, 48 << 20});
    }
    for (const Case& c : cases) {
        const Candidate candidate = probeDisk(places.home / c.path);
        EXPECT_EQ(candidate.kind, c.kind) << c.path;
        // An empty expectation needs its own branch: searching for an empty string succeeds in any
        // text, so the find below would let an unexpected problem pass.
        if (c.problem.empty()) {
            EXPECT_EQ(candidate.problem, "") << c.path;
        } else {
            EXPECT_NE(candidate.problem.find(c.problem), std::string::npos) << c.path << ": " << candidate.problem;
        }
        if (c.size) {
            EXPECT_EQ(candidate.size, c.size) << c.path << ": the disk's own size";
        }
        // This has to be an ASSERT because the loop below indexes the volumes by the expected
        // count. A failure ends the whole test, so later rows are not tried.
        ASSERT_EQ(candidate.volumes.size(), c.volumes.size()) << c.path;
        for (std::size_t i = 0; i < c.volumes.size(); ++i) {
            EXPECT_EQ(candidate.volumes[i].partition, c.volumes[i].first) << c.path;
            EXPECT_EQ(candidate.volumes[i].windowsFolder, c.volumes[i].second) << c.path;
            EXPECT_EQ(candidate.volumes[i].problem, "") << c.path;
        }
        // Hides the fixture's drive within the loop. Both lookups return null when there is no
        // such volume, as for the images that cannot be read, and null is compared as None.
        const FatVolumeLook* drive = candidate.driveVolume();
        EXPECT_EQ(drive ? drive->system : WindowsSystem::None, c.system) << c.path;
        const FatVolumeLook* windows = candidate.windowsVolume();
        EXPECT_EQ(windows ? windows->clue : WindowsClue::None, c.clue) << c.path;
        if (windows) {
            EXPECT_EQ(windows->screens, c.screens) << c.path;
        }
    }
}

TEST_F(Finder, FindsEveryPlaceOnceRanksWindowsFirstAndWritesNothing) {
    // Named by 86Box and lying in the home folder too: one candidate, both origins.
    FatImage named(home("vms/win95/hdd.img"), FatImage::Layout::Partitioned);
    putWindows95(named);
    write(home(".local/share/86Box/Virtual Machines/Win95/86box.cfg"),
          "[Hard disks]\nhdd_01_fn = " + named.file().string() + "\n");
    // Reached only through a machine's settings in a hidden folder.
    FatImage hidden(home(".local/share/libvirt/images/w95.img"), FatImage::Layout::Bare);
    putWindows95(hidden, "WINDOWS", "logo");
    write(home(".config/libvirt/qemu/w95.xml"),
          "<domain><name>w95</name><devices><disk type='file' device='disk'><source file='" + hidden.file().string() +
              "'/></disk></devices></domain>");
    // A mounted FAT file system holding Windows.
    write(home("media/WIN95/MSDOS.SYS"), fs::fstest::msdosSys("C:\\WINDOWS"));
    write(home("media/WIN95/WINDOWS/WIN.COM"), "win");
    // Opened for appending so the root line written in SetUp stays in the table.
    std::ofstream(places.mountInfo, std::ios::app)
        << "40 22 8:17 / " << (places.home / "media/WIN95").string() << " rw - vfat /dev/sdb1 rw\n";
    // Decoys, and what the look leaves alone.
    FatImage empty(home("Downloads/raspberry.img"), FatImage::Layout::Partitioned);
    // Only the magic is right, so the disk cannot be looked into. It is listed all the same, after
    // the Windows disks, so that the user can see it.
    write(home("Downloads/ubuntu.qcow2"), std::string("QFI\xfb", 4) + std::string(1024, '\0'));
    FatImage floppy(home("floppy.img"), FatImage::Layout::Bare);
    // 1440K is 1474560 bytes, the size of a 3.5-inch floppy. An image of that size must not be
    // listed as a hard disk.
    FatImage::run("truncate -s 1440K " + fs::fstest::shellQuoted(floppy.file().string()));
    // This image and the next must stay out of the result: one lies in a hidden folder that no
    // settings file names, the other six folders down.
    FatImage inHidden(home(".cache/x.img"), FatImage::Layout::Bare);
    FatImage deep(home("a/b/c/d/e/f/deep.img"), FatImage::Layout::Bare);

    // Times and content are both recorded before the search, since a rewrite with the same bytes
    // would show only in the time of modification.
    struct stat before;
    ASSERT_EQ(::stat(named.file().c_str(), &before), 0);
    const std::string bytesBefore = TestDrive::read(named.file());

    std::vector<std::string> steps;
    // Returning true lets the search go on. A step may be reported many times, so it is stored
    // only when it differs from the last one, which leaves the order of the steps.
    const FindResult result = findWindowsDisks(places, [&](const FindProgress& p) {
        if (steps.empty() || steps.back() != p.step) steps.emplace_back(p.step);
        return true;
    });
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.notes.empty());
    // Each disk appears once, and the order counts: the three with Windows, then the image that
    // could not be read, then the readable one without Windows.
    EXPECT_EQ(found(result), (std::vector<std::string>{".local/share/libvirt/images/w95.img", "vms/win95/hdd.img",
                                                        "media/WIN95", "Downloads/ubuntu.qcow2", "Downloads/raspberry.img"}));
    ASSERT_EQ(result.candidates.size(), 5u);
    EXPECT_EQ(result.candidates[0].foundBy,
              (std::vector<Origin>{{"QEMU machine w95", places.home / ".config/libvirt/qemu/w95.xml"}}));
    // The origins are merged in the order of the search, settings before home folder. Only an
    // origin from a settings file carries a path.
    EXPECT_EQ(result.candidates[1].foundBy,
              (std::vector<Origin>{{"86Box machine Win95", places.home / ".local/share/86Box/Virtual Machines/Win95/86box.cfg"},
                                   {"home folder", {}}}));
    EXPECT_EQ(result.candidates[2].foundBy, (std::vector<Origin>{{"mounted vfat file system", {}}}));
    EXPECT_TRUE(result.candidates[0].likelyWindows95() && result.candidates[2].likelyWindows95());
    EXPECT_FALSE(result.candidates[3].likelyWindows95());
    EXPECT_EQ(steps, (std::vector<std::string>{"Reading the settings of emulators and virtual machines",
                                               "Looking through the home folder", "Looking inside the disks"}));

    struct stat after;
    ASSERT_EQ(::stat(named.file().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The nanoseconds are compared too, because a write within the same second would leave tv_sec
    // unchanged.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(TestDrive::read(named.file()), bytesBefore);
    // No image is left open.
    for (const auto& fd : stdfs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Each entry links to the file its descriptor has open, so a target under the home folder
        // means an image was not closed. The error code keeps a descriptor that has gone in the
        // meantime from throwing; its target is then empty and passes.
        const stdfs::path target = stdfs::read_symlink(fd.path(), ec);
        EXPECT_EQ(target.string().find(places.home.string()), std::string::npos) << target;
    }
}

TEST_F(Finder, StopsWhenAskedOrWhenItsTimeIsUp) {
    FatImage image(home("win95.img"), FatImage::Layout::Bare);
    // The callback refuses at its first call, so the result is marked as stopped and holds no
    // candidate, although an image lies in the home folder.
    const FindResult stopped = findWindowsDisks(places, [](const FindProgress&) { return false; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.candidates.empty());

    // A negative limit has run out before the first folder is opened, so the outcome does not
    // depend on the speed of the machine. Running out of time leaves a note for the user.
    places.homeTime = std::chrono::milliseconds(-1);
    const FindResult late = findWindowsDisks(places);
    ASSERT_EQ(late.notes.size(), 1u);
    EXPECT_EQ(late.notes[0], "The look through " + places.home.string() +
                                 " stopped after -1 ms, having looked through 0 folders; disk images deeper down were "
                                 "not looked for.");
}

TEST_F(Finder, ChoosesThePartitionHoldingWindowsAndKeepsEveryOtherLine) {
    TwoPartitionDisk two(home("two.img"));
    two.partition(1).put("/DATA/README.TXT", "data");
    TwoPartitionDisk::Partition second = two.partition(2);
    putWindows95(second, "WIN");
    fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
    const stdfs::path ini = drivesIniPath(env);
    write(ini, "; my drives\r\n[Mounts]\r\nc:\\\\=/old\r\nD:\\=/data\r\nC:\\=/older\r\n[Library]\r\nFolder=/x\r\n");

    // No partition is given, so checkDrive has to pick the one that holds Windows. Partition 1 has
    // only data, which leads to #2 in the mount value.
    auto choice = checkDrive('C', two.file().string(), places);
    ASSERT_TRUE(choice) << choice.error().message();
    EXPECT_EQ(choice->mountValue(), "image:" + two.file().string() + "#2");
    ASSERT_TRUE(writeDriveChoice(env, *choice));
    // The first entry for C: is changed where it stands and keeps its spelling, the second is
    // dropped, and the missing [Windows] section is added at the end. The other lines keep their
    // order and the new ones take over CRLF.
    EXPECT_EQ(TestDrive::read(ini), "; my drives\r\n[Mounts]\r\nc:\\\\=image:" + two.file().string() +
                                        "#2\r\nD:\\=/data\r\n[Library]\r\nFolder=/x\r\n[Windows]\r\nDirectory=C:\\WIN\r\n");
    // Reading the file back through loadMounts checks that the program understands what was
    // written, not merely that the text looks as expected.
    const fs::MountTable table = fs::loadMounts(env);
    EXPECT_EQ(table.windowsDirectory, "C:\\WIN");
    EXPECT_TRUE(table.mounts[0].image);
    EXPECT_EQ(table.mounts[0].partition, 2);

    // A partition named after # overrides the automatic choice. This one has no Windows, so the
    // former C:\WIN must not stay behind in the Directory entry.
    auto first = checkDrive('C', two.file().string() + "#1", places);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->volume.windowsFolder, "");
    ASSERT_TRUE(writeDriveChoice(env, *first));
    EXPECT_EQ(fs::loadMounts(env).windowsDirectory, "C:\\WINDOWS") << "no Windows there: the default";

    bool removed = false;
    ASSERT_TRUE(forgetDrive(env, 'C', removed));
    EXPECT_TRUE(removed);
    // Only the line for C: goes. The [Windows] header stays, empty since the previous choice
    // removed its entry.
    EXPECT_EQ(TestDrive::read(ini), "; my drives\r\n[Mounts]\r\nD:\\=/data\r\n[Library]\r\nFolder=/x\r\n[Windows]\r\n");
}

}  // namespace
}  // namespace vistrel::finder

namespace vistrel::finder {
namespace {

TEST_F(Finder, TheWindowsFolderOnAnotherPartitionBringsItsLetterAndTheFormerDisksGo) {
    // The entry of type 5 is the extended partition that holds the two after it. Those are logical
    // drives numbered 5 and 6, so D: is partition 5 and E:, with the Windows folder, is partition
    // 6.
    const fs::fstest::DiskLayoutCase onE{"E:", 64,
                                         {{2048, 30720, "6", true, 16}, {32768, 0, "5", false, 0},
                                          {34816, 40960, "6", false, 16}, {77824, 51200, "e", false, 16}},
                                         false, 2048, 77824, "E:\\WIN98", "WIN98", {}};
    fs::fstest::makeLaidOutDisk(home("one.img"), onE);
    fs::fstest::makeLaidOutDisk(home("two.img"), onE);
    fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
    const stdfs::path ini = drivesIniPath(env);
    const std::string one = home("one.img").string(), two = home("two.img").string();
    // D: already belongs to the user here, while the disk would give that letter to its partition
    // 5.
    write(ini, "[Mounts]\nD:\\=/data\n");

    auto choice = checkDrive('C', one, places);
    ASSERT_TRUE(choice) << choice.error().message();
    EXPECT_EQ(choice->volume.windowsFolder, "E:\\WIN98");
    // Only the letter that the Windows folder needs is brought along. Partition 5 is left out, so
    // the user's D: is not touched.
    EXPECT_EQ(choice->volume.otherLetters, (std::vector<fs::DriveLetter>{{'E', 6}}));
    ASSERT_TRUE(writeDriveChoice(env, *choice));
    EXPECT_EQ(TestDrive::read(ini), "[Mounts]\nD:\\=/data\nE:\\=image:" + one + "#6\nC:\\=image:" + one +
                                        "#1\n[Windows]\nDirectory=E:\\WIN98\n");
    // The letters written for one disk go with it; the user's own stay.
    write(ini, "[Mounts]\nD:\\=/data\nE:\\=image:" + one + "#6\nF:\\=image:" + one + "#5\nC:\\=image:" + one +
                   "#1\n[Windows]\nDirectory=E:\\WIN98\n");
    auto other = checkDrive('C', two + "#1", places);
    ASSERT_TRUE(other) << other.error().message();
    ASSERT_TRUE(writeDriveChoice(env, *other));
    // E: now points to the new image, F: is gone because it named the image that C: had before,
    // and D: stays because it names a plain folder.
    EXPECT_EQ(TestDrive::read(ini), "[Mounts]\nD:\\=/data\nE:\\=image:" + two + "#6\nC:\\=image:" + two +
                                        "#1\n[Windows]\nDirectory=E:\\WIN98\n");

    // A logical drive is never C:; D: may be anything.
    const auto logical = checkDrive('C', one + "#6", places);
    ASSERT_FALSE(logical);
    EXPECT_EQ(logical.error().reason, "its partition 6 is a logical drive, which a PC never starts from; drive C: is "
                                      "where Windows 95, 98 or ME starts from");
    // The same partition is accepted for D:, since the rule about starting a PC concerns drive C:
    // alone.
    EXPECT_TRUE(checkDrive('D', one + "#6", places));
}

TEST_F(Finder, DosAndWindows3AreNamedAndNeverDriveC) {
    FatImage dos(home("dos.img"), FatImage::Layout::Partitioned);
    dos.put("/IO.SYS", "io", "+h +s +r");
    dos.put("/MSDOS.SYS", std::string(40000, '\xe9'), "+h +s +r");
    dos.put("/COMMAND.COM", "command");
    FatImage win31(home("win31.img"), FatImage::Layout::Partitioned);
    win31.put("/IO.SYS", "io", "+h +s +r");
    win31.put("/MSDOS.SYS", std::string(40000, '\xe9'), "+h +s +r");
    win31.put("/WINDOWS/WIN.COM", "win");
    // Both images are still listed, because the search reports hard disk images whatever they
    // hold; they are only not marked as likely.
    const FindResult found = findWindowsDisks(places);
    ASSERT_EQ(found.candidates.size(), 2u);
    for (const Candidate& c : found.candidates) EXPECT_FALSE(c.likelyWindows95()) << c.path;
    // The first text begins with the partition because the request named #1; the second request
    // named none, so its text speaks of the whole disk. The user reads these sentences, so they
    // are compared in full.
    const std::string reasons[] = {
        "its partition 1 holds DOS without Windows 95, 98 or ME, which shows none of these screens; drive C: is where "
        "Windows 95, 98 or ME starts from",
        "it holds Windows 3.x (WIN.COM in C:\\WINDOWS, no MSDOS.SYS of Windows 95, 98 or ME), which shows none of these "
        "screens; drive C: is where Windows 95, 98 or ME starts from"};
    const auto refusedDos = checkDrive('C', dos.file().string() + "#1", places);
    ASSERT_FALSE(refusedDos);
    EXPECT_EQ(refusedDos.error().reason, reasons[0]);
    const auto refused31 = checkDrive('C', win31.file().string(), places);
    ASSERT_FALSE(refused31);
    EXPECT_EQ(refused31.error().reason, reasons[1]);
}

TEST_F(Finder, GnomeBoxesFromFlathubIsLookedAt) {
    // The image has no extension and lies below the hidden folder .var, so the libvirt file
    // written next is what leads to it.
    FatImage image(home(".var/app/org.gnome.Boxes/data/gnome-boxes/images/win95"), FatImage::Layout::Partitioned);
    putWindows95(image);
    write(home(".var/app/org.gnome.Boxes/config/libvirt/qemu/win95.xml"),
          "<domain><name>win95</name><devices><disk type='file' device='disk'><source file='" + image.file().string() +
              "'/></disk></devices></domain>");
    const FindResult found = findWindowsDisks(places);
    ASSERT_EQ(found.candidates.size(), 1u);
    EXPECT_EQ(found.candidates[0].path, image.file());
    EXPECT_TRUE(found.candidates[0].likelyWindows95());
    EXPECT_EQ(found.candidates[0].foundBy.front().settings,
              places.home / ".var/app/org.gnome.Boxes/config/libvirt/qemu/win95.xml");
}

TEST_F(Finder, AnImageAnotherBuildsOnIsNoDrive) {
    if (!testing::qemuPresent()) GTEST_SKIP() << "qemu-img is needed";
    // The raw image lies outside the home folder, so the search does not list it and exactly two
    // candidates remain.
    FatImage raw(drive.root() / "win95.raw", FatImage::Layout::Partitioned);
    putWindows95(raw);
    const std::string base = home("vms/base.qcow2").string(), top = home("vms/top.qcow2").string();
    FatImage::run("qemu-img convert -O qcow2 " + fs::fstest::shellQuoted(raw.file().string()) + " " +
                  fs::fstest::shellQuoted(base));
    // The backing file is given relative to the folder of the new image, not to the current one.
    // The new image holds no data of its own, so Windows can be seen in it only through
    // base.qcow2.
    FatImage::run("qemu-img create -q -f qcow2 -b base.qcow2 -F qcow2 " + fs::fstest::shellQuoted(top));
    const FindResult found = findWindowsDisks(places);
    ASSERT_EQ(found.candidates.size(), 2u);
    EXPECT_EQ(found.candidates[0].path, top);
    EXPECT_TRUE(found.candidates[0].likelyWindows95());
    const std::string why = "it is the backing file of " + top +
                            ", which builds on it: a change here would change that image's disk behind its back";
    // The base holds a complete Windows 95, yet it must carry a problem that names the image on
    // top, and it ranks below that image.
    EXPECT_EQ(found.candidates[1].problem, why);
    // Only the base is passed in, so checkDrive has to find the image that builds on it by way of
    // places. Its refusal gives the same reason as the search.
    const auto chosen = checkDrive('C', base, places);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error().reason, why);
    EXPECT_TRUE(checkDrive('C', top, places));
}

}  // namespace
}  // namespace vistrel::finder
