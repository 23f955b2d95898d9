// The look for Windows 95 disks: what it finds inside each kind of disk,
// how it ranks them, where it looks and where not, that it writes nothing,
// and choosing a disk as a drive in drives.ini.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/finder/DiskProbe.h"
#include "platform/finder/DriveSetting.h"
#include "platform/finder/FindDisks.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::finder {
namespace {

using fs::fstest::FatImage;
using fs::fstest::TwoPartitionDisk;
using fs::fstest::putWindows95;
using testing::TestDrive;
namespace stdfs = std::filesystem;

// Runs the disk finder on images and folders built under a home folder that belongs to the test.
// SetUp points each path in places below the test drive, so findWindowsDisks reads this home,
// these settings folders and this mount table. A test fills them through home() and write() or
// with the real disk tools, then hands places to findWindowsDisks or checkDrive, or gives a single
// path to probeDisk. The last test also carries the choice on into drives.ini and reads it back
// through loadMounts. Every test is skipped where the disk tools are absent.
class Finder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        // home has to be set first, because the two lines after it derive the settings folders
        // from it.
        places.home = drive.root() / "home";
        places.configHome = places.home / ".config";
        places.dataHome = places.home / ".local/share";
        places.mountInfo = drive.root() / "mountinfo";
        stdfs::create_directories(places.home);
        // One line in the form of /proc/self/mountinfo: an ext4 root and no FAT mount, so a
        // mounted candidate appears only when a test appends a line for it. The temporary stream
        // is closed at the end of the statement, so the text is on disk before a test runs.
        std::ofstream(places.mountInfo) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    }

    // Makes the folders above the path but not the file itself, so an image tool or write() can
    // create it there.
    stdfs::path home(const std::string& relative) {
        const stdfs::path path = places.home / relative;
        stdfs::create_directories(path.parent_path());
        return path;
    }
    // Writes the whole length of text, NUL bytes included, which the made-up image headers need. A
    // file already there is replaced.
    void write(const stdfs::path& file, const std::string& text) {
        stdfs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Keeps the order of the candidates, so comparing the list also checks the ranking. Paths are
    // cut to the part below home: home/vms/win95/hdd.img becomes "vms/win95/hdd.img".
    std::vector<std::string> found(const FindResult& result) {
        std::vector<std::string> paths;
        for (const Candidate& c : result.candidates) paths.push_back(c.path.lexically_relative(places.home).string());
        return paths;
    }

    TestDrive drive;
    FindPlaces places;
};

TEST_F(Finder, LooksInsideEachKindOfDisk) {
    FatImage win95(home("win95.img"), FatImage::Layout::Partitioned);
    // The empty string leaves LOGOW.SYS out, which is why the row for this disk expects the
    // screens true, false, true.
    putWindows95(win95, "WIN95", "logo", "", "logos");
    // A bare image has no partition table, so its one volume is expected as partition 0. It has
    // WIN.COM but no MSDOS.SYS, so the weaker clue has to be enough.
    FatImage win31(home("win31.img"), FatImage::Layout::Bare);
    win31.put("/WINDOWS/WIN.COM", "win");
    win31.put("/WINDOWS/LOGOW.SYS", "w");
    FatImage dos(home("dos.vhd"), FatImage::Layout::Partitioned);
    dos.put("/MSDOS.SYS", std::string(40000, '\xe9'), "+h +s");  // the DOS kernel, not Windows 95's text
    // The number is the disk type in the VHD footer: 2 is fixed, 3 below is dynamic and 4 is
    // differencing. Only the fixed one is expected to be looked into.
    dos.appendVhdFooter(2);
    FatImage dynamic(home("dynamic.vhd"), FatImage::Layout::Partitioned);
    dynamic.appendVhdFooter(3);
    TwoPartitionDisk two(home("two.img"));
    // The first partition holds only data, so a probe that stopped at the first volume would miss
    // the Windows on the second.
    two.partition(1).put("/DATA/README.TXT", "data");
    TwoPartitionDisk::Partition second = two.partition(2);
    putWindows95(second);
    // The length 8 is given because the header contains NUL bytes; without it the string would end
    // after the fourth byte.
    write(home("qemu.qcow2"), std::string("QFI\xfb\0\0\0\3", 8) + std::string(4096, '\0'));
    std::string vdi(1024, '\0');
    // The signature of a VDI image stands at offset 64, not at the start of the file. Four bytes
    // replace four, so the header stays 1024 bytes long.
    vdi.replace(64, 4, "\x7f\x10\xda\xbe");
    write(home("vbox.vdi"), vdi);
    write(home("vmware.vmdk"), "KDMV" + std::string(1020, '\0'));
    write(home("hyperv.vhdx"), "vhdxfile" + std::string(1016, '\0'));
    FatImage differencing(home("child.vhd"), FatImage::Layout::Bare);
    differencing.appendVhdFooter(4);
    // 4 MiB of the letter a: large enough for a disk, but with no structure of one, so the name's
    // ending alone must not pass it as usable.
    write(home("text.img"), std::string(4 << 20, 'a'));
    write(home("C/MSDOS.SYS"), fs::fstest::msdosSys("C:\\WINDOWS"));
    // The folder and file are stored in small letters while MSDOS.SYS names C:\WINDOWS, so the
    // probe has to match names regardless of case on the host.
    write(home("C/windows/win.com"), "win");
    write(home("C/windows/logow.sys"), "w");

    // One expected probe result. The clue and the screens belong to the volume that
    // windowsVolume() picks, not to the first volume.
    struct Case {
        std::string path;
        DiskKind kind;
        std::string problem;  // a part of it
        std::vector<std::pair<int, std::string>> volumes;  // partition, Windows folder
        WindowsClue clue;
        std::array<bool, 3> screens;
    };
    // The order of screens is LOGO.SYS, LOGOW.SYS, LOGOS.SYS. Nothing was made for missing.img,
    // which checks that a path that does not exist gives a candidate with a problem.
    const std::vector<Case> cases = {
        {"win95.img", DiskKind::Raw, "", {{1, "C:\\WIN95"}}, WindowsClue::MsDosSys, {true, false, true}},
        {"win31.img", DiskKind::Raw, "", {{0, "C:\\WINDOWS"}}, WindowsClue::WinCom, {false, true, false}},
        {"dos.vhd", DiskKind::FixedVhd, "", {{1, ""}}, WindowsClue::None, {false, false, false}},
        {"dynamic.vhd", DiskKind::DynamicVhd, "it is a dynamic VHD", {}, WindowsClue::None, {}},
        {"two.img", DiskKind::Raw, "", {{1, ""}, {2, "C:\\WINDOWS"}}, WindowsClue::MsDosSys, {false, false, false}},
        {"qemu.qcow2", DiskKind::Qcow2, "qcow2", {}, WindowsClue::None, {}},
        {"vbox.vdi", DiskKind::Vdi, "VirtualBox (VDI) image", {}, WindowsClue::None, {}},
        {"vmware.vmdk", DiskKind::Vmdk, "VMware (VMDK) image", {}, WindowsClue::None, {}},
        {"hyperv.vhdx", DiskKind::Vhdx, "Hyper-V (VHDX) image", {}, WindowsClue::None, {}},
        {"child.vhd", DiskKind::DifferencingVhd, "differencing VHD", {}, WindowsClue::None, {}},
        {"text.img", DiskKind::Raw, "neither a partition table nor a FAT file system", {}, WindowsClue::None, {}},
        {"missing.img", DiskKind::Unknown, "No such file or directory", {}, WindowsClue::None, {}},
        {"C", DiskKind::Folder, "", {{0, "C:\\WINDOWS"}}, WindowsClue::MsDosSys, {false, true, false}},
    };
    for (const Case& c : cases) {
        const Candidate candidate = probeDisk(places.home / c.path);
        EXPECT_EQ(candidate.kind, c.kind) << c.path;
        // An empty text is found in any string, so a search alone would let an unexpected problem
        // pass; the rows without one compare for equality.
        if (c.problem.empty()) {
            EXPECT_EQ(candidate.problem, "") << c.path;
        } else {
            EXPECT_NE(candidate.problem.find(c.problem), std::string::npos) << c.path << ": " << candidate.problem;
        }
        // The loop below indexes both lists, so a different size must end the test here.
        ASSERT_EQ(candidate.volumes.size(), c.volumes.size()) << c.path;
        for (std::size_t i = 0; i < c.volumes.size(); ++i) {
            EXPECT_EQ(candidate.volumes[i].partition, c.volumes[i].first) << c.path;
            EXPECT_EQ(candidate.volumes[i].windowsFolder, c.volumes[i].second) << c.path;
            EXPECT_EQ(candidate.volumes[i].problem, "") << c.path;
        }
        // The pointer is null when no volume holds Windows, which counts as the clue None.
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
    // No screens are given, yet the disk still has to count as holding Windows.
    putWindows95(named);
    write(home(".local/share/86Box/Virtual Machines/Win95/86box.cfg"),
          "[Hard disks]\nhdd_01_fn = " + named.file().string() + "\n");
    // Reached only through a machine's settings in a hidden folder.
    FatImage hidden(home(".local/share/libvirt/images/w95.img"), FatImage::Layout::Bare);
    // This is the one disk here with a screen on it, and it is expected at the head of the list.
    putWindows95(hidden, "WINDOWS", "logo");
    write(home(".config/libvirt/qemu/w95.xml"),
          "<domain><name>w95</name><devices><disk type='file' device='disk'><source file='" + hidden.file().string() +
              "'/></disk></devices></domain>");
    // A mounted FAT file system holding Windows.
    write(home("media/WIN95/MSDOS.SYS"), fs::fstest::msdosSys("C:\\WINDOWS"));
    // On the host this is a plain folder; only the line added to the mount table below makes it a
    // mounted vfat file system.
    write(home("media/WIN95/WINDOWS/WIN.COM"), "win");
    // Opened for appending, so the ext4 root written by SetUp stays in the table.
    std::ofstream(places.mountInfo, std::ios::app)
        << "40 22 8:17 / " << (places.home / "media/WIN95").string() << " rw - vfat /dev/sdb1 rw\n";
    // Decoys, and what the look leaves alone.
    FatImage empty(home("Downloads/raspberry.img"), FatImage::Layout::Partitioned);
    // The content of a qcow2 image cannot be looked into, so it is expected after the disks with
    // Windows but before the readable disk without it.
    write(home("Downloads/ubuntu.qcow2"), std::string("QFI\xfb", 4) + std::string(1024, '\0'));
    FatImage floppy(home("floppy.img"), FatImage::Layout::Bare);
    // Cut to the size of a 1.44 MB floppy, the image is expected to be left out of the results.
    FatImage::run("truncate -s 1440K " + fs::fstest::shellQuoted(floppy.file().string()));
    // This one lies in a hidden folder and the next one six folders down; neither may appear,
    // since no machine's settings name them.
    FatImage inHidden(home(".cache/x.img"), FatImage::Layout::Bare);
    FatImage deep(home("a/b/c/d/e/f/deep.img"), FatImage::Layout::Bare);

    // The time and the content are taken before the look, so that any write to the image shows up
    // afterwards.
    struct stat before;
    ASSERT_EQ(::stat(named.file().c_str(), &before), 0);
    const std::string bytesBefore = TestDrive::read(named.file());

    std::vector<std::string> steps;
    // Progress may be reported many times within one step, so only a change of step is recorded.
    // Returning true lets the look go on.
    const FindResult result = findWindowsDisks(places, [&](const FindProgress& p) {
        if (steps.empty() || steps.back() != p.step) steps.emplace_back(p.step);
        return true;
    });
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(result.notes.empty());
    EXPECT_EQ(found(result), (std::vector<std::string>{".local/share/libvirt/images/w95.img", "vms/win95/hdd.img",
                                                        "media/WIN95", "Downloads/ubuntu.qcow2", "Downloads/raspberry.img"}));
    // The lines below index the candidates, so the test must end here if any is missing.
    ASSERT_EQ(result.candidates.size(), 5u);
    EXPECT_EQ(result.candidates[0].foundBy,
              (std::vector<Origin>{{"QEMU machine w95", places.home / ".config/libvirt/qemu/w95.xml"}}));
    // The origin from the machine's settings comes first and carries the settings file; the home
    // folder has no such file and leaves the path empty. The configuration never mentions Win95,
    // so that name has to come from the folder it lies in.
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
    // The nanoseconds are compared too, because a write within the same second would leave the
    // seconds equal.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(TestDrive::read(named.file()), bytesBefore);
    // No image is left open.
    for (const auto& fd : stdfs::directory_iterator("/proc/self/fd")) {
        // The iterator's own descriptor is in this listing as well. With an error code, a link
        // that cannot be read gives an empty target instead of an exception.
        std::error_code ec;
        const stdfs::path target = stdfs::read_symlink(fd.path(), ec);
        EXPECT_EQ(target.string().find(places.home.string()), std::string::npos) << target;
    }
}

TEST_F(Finder, StopsWhenAskedOrWhenItsTimeIsUp) {
    FatImage image(home("win95.img"), FatImage::Layout::Bare);
    // The callback refuses at its first call, so the image in the home folder must not turn up as
    // a candidate.
    const FindResult stopped = findWindowsDisks(places, [](const FindProgress&) { return false; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.candidates.empty());

    // A limit below zero is over before the first folder, however fast the machine is, which makes
    // the count of 0 folders in the note certain.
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
    // Two lines stand for drive C:, one in a small letter with a doubled backslash, and the lines
    // end in CR LF. The rewrite has to recognise both and keep the line ends.
    write(ini, "; my drives\r\n[Mounts]\r\nc:\\\\=/old\r\nD:\\=/data\r\nC:\\=/older\r\n[Library]\r\nFolder=/x\r\n");

    // The path names no partition, so checkDrive has to pick the one with Windows, which shows as
    // "#2" in the mount value.
    auto choice = checkDrive('C', two.file().string(), places);
    ASSERT_TRUE(choice) << choice.error().message();
    EXPECT_EQ(choice->mountValue(), "image:" + two.file().string() + "#2");
    ASSERT_TRUE(writeDriveChoice(env, *choice));
    // The first C: line keeps its own spelling and takes the new value, the second one goes, and
    // the Windows folder found on the disk is added in a section at the end.
    EXPECT_EQ(TestDrive::read(ini), "; my drives\r\n[Mounts]\r\nc:\\\\=image:" + two.file().string() +
                                        "#2\r\nD:\\=/data\r\n[Library]\r\nFolder=/x\r\n[Windows]\r\nDirectory=C:\\WIN\r\n");
    const fs::MountTable table = fs::loadMounts(env);
    EXPECT_EQ(table.windowsDirectory, "C:\\WIN");
    EXPECT_TRUE(table.mounts[0].image);
    EXPECT_EQ(table.mounts[0].partition, 2);

    // A partition named in the path wins over the one holding Windows, and having no Windows on it
    // is no error.
    auto first = checkDrive('C', two.file().string() + "#1", places);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->volume.windowsFolder, "");
    ASSERT_TRUE(writeDriveChoice(env, *first));
    EXPECT_EQ(fs::loadMounts(env).windowsDirectory, "C:\\WINDOWS") << "no Windows there: the default";

    bool removed = false;
    ASSERT_TRUE(forgetDrive(env, 'C', removed));
    EXPECT_TRUE(removed);
    // After both calls the line for C: and the Directory entry are gone, while the comment, the
    // other drive and the now empty [Windows] section stay.
    EXPECT_EQ(TestDrive::read(ini), "; my drives\r\n[Mounts]\r\nD:\\=/data\r\n[Library]\r\nFolder=/x\r\n[Windows]\r\n");
}

}  // namespace
}  // namespace vistrel::finder
