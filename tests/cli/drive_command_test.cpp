// vistrel drive as a user runs it, in a home folder holding an 86Box
// machine, a libvirt session machine, a VirtualBox machine and a DOSBox-X
// configuration, each on a disk holding Windows 95, and a few disks that
// do not: --find lists them all, the Windows 95 ones first; choosing one
// writes drives.ini, and install then writes into that disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;
using fs::fstest::putWindows95;
namespace stdfs = std::filesystem;

// gtest builds a new fixture object for each test, so SetUp makes the whole home folder again each
// time and a test may overwrite an image without affecting the next one. The expected texts in the
// tests are tied to what SetUp writes: a changed path, screen number or Windows folder here has to
// be changed there too.
class DriveCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once and gtest then leaves the test body out, so the
        // bodies can use vbox without checking it for null.
        if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        home = drive.root() / "home";
        ini = home / ".config/vistrel/drives.ini";
        const std::string h = home.string();

        // Three screens go into this image, which is why its line in the listing names logo.sys,
        // logow.sys and logos.sys. The configuration gives the image by bare file name, so the
        // full path expected in the listing needs the name resolved against the folder of
        // 86box.cfg.
        box86 = std::make_unique<FatImage>(at(".local/share/86Box/Virtual Machines/Win95/win95.img"), FatImage::Layout::Partitioned);
        putWindows95(*box86, "WINDOWS", TestDrive::screenBytes(400), TestDrive::screenBytes(401), TestDrive::screenBytes(402));
        write(".local/share/86Box/Virtual Machines/Win95/86box.cfg",
              "[Machine]\nmachine = p55t2p4\n\n[Hard disks]\nhdd_01_parameters = 63, 16, 32, 0, ide\nhdd_01_fn = win95.img\n");

        // Bare means no partition table: the expected line for this disk goes straight from the
        // size to the Windows folder, with no "partition 1:" in between.
        qemu = std::make_unique<FatImage>(at(".local/share/libvirt/images/win95.img"), FatImage::Layout::Bare);
        putWindows95(*qemu);
        write(".config/libvirt/qemu/win95.xml", libvirtMachine("win95", qemu->file()));
        // The length 8 is needed because the literal holds zero bytes; without it the string would
        // end after the first four. With the 4096 zeros the file has 4104 bytes, listed as 4 KiB,
        // and the zeros leave the header's cluster size field at 0, hence the "2^0" in the
        // expected message.
        write(".local/share/libvirt/images/ubuntu.qcow2", std::string("QFI\xfb\0\0\0\3", 8) + std::string(4096, '\0'));
        write(".config/libvirt/qemu/ubuntu.xml", libvirtMachine("ubuntu", home / ".local/share/libvirt/images/ubuntu.qcow2"));

        vbox = std::make_unique<FatImage>(at("VirtualBox VMs/Win95/Win95.vhd"), FatImage::Layout::Partitioned);
        putWindows95(*vbox, "WINDOWS", TestDrive::screenBytes(410));
        // The footer goes on after the file system has been filled. It is what makes the listing
        // say "fixed VHD" where the other images are a "raw disk image"; the disk size shown stays
        // 16 MiB.
        vbox->appendVhdFooter(2);
        // The uuids tie the two files together: {22} links the attached device to the HardDisk
        // entry that has the location, and {11} is the machine that VirtualBox.xml registers. The
        // location is relative to this file's folder, while the src in VirtualBox.xml is absolute.
        write("VirtualBox VMs/Win95/Win95.vbox",
              "<?xml version=\"1.0\"?>\n<VirtualBox xmlns=\"http://www.virtualbox.org/\" version=\"1.19-linux\">\n"
              "  <Machine uuid=\"{11}\" name=\"Win95\">\n    <MediaRegistry><HardDisks>\n"
              "      <HardDisk uuid=\"{22}\" location=\"Win95.vhd\" format=\"VHD\" type=\"Normal\"/>\n"
              "    </HardDisks></MediaRegistry>\n    <StorageControllers><StorageController name=\"IDE\">\n"
              "      <AttachedDevice type=\"HardDisk\" port=\"0\" device=\"0\"><Image uuid=\"{22}\"/></AttachedDevice>\n"
              "    </StorageController></StorageControllers>\n  </Machine>\n</VirtualBox>\n");
        write(".config/VirtualBox/VirtualBox.xml",
              "<?xml version=\"1.0\"?>\n<VirtualBox xmlns=\"http://www.virtualbox.org/\" version=\"1.12-linux\">\n"
              "  <Global><MachineRegistry>\n    <MachineEntry uuid=\"{11}\" src=\"" + h +
                  "/VirtualBox VMs/Win95/Win95.vbox\"/>\n  </MachineRegistry></Global>\n</VirtualBox>\n");

        // This case covers a space in the file name, which needs the quotes in the imgmount line,
        // a leading ~ that stands for the home folder, and a Windows folder not called WINDOWS, so
        // a fixed guess at the folder name would fail.
        dosbox = std::make_unique<FatImage>(at(".local/share/dosbox/win 95.img"), FatImage::Layout::Partitioned);
        putWindows95(*dosbox, "WIN95");
        write(".config/dosbox-x/dosbox-x-2024.12.04.conf",
              "[sdl]\nfullscreen = false\n\n[autoexec]\nimgmount c \"~/.local/share/dosbox/win 95.img\" -t hdd "
              "-size 512,63,16,32\nboot c:\n");

        // Not Windows 95: a FAT disk of another system, a file that is no disk, a machine whose disk is gone.
        raspberry = std::make_unique<FatImage>(at("Downloads/raspios.img"), FatImage::Layout::Partitioned);
        // One plain file gives a readable FAT volume without a Windows folder, so the disk is
        // listed after the Windows 95 ones but without "cannot be used".
        raspberry->put("/config.txt", "arm_64bit=1");
        // 4 << 20 is 4194304 bytes, the 4 MiB in the listing. No configuration names this file, so
        // only the search of the home folder can turn it up.
        write("Downloads/notes.img", std::string(4 << 20, 'n'));
        write("vmware/XP/XP.vmx", "displayName = \"XP\"\nscsi0:0.fileName = \"XP.vmdk\"\n");

        // The library's screens use the numbers 100 to 102 and those in the images 400 and up, so
        // the bytes read back after an install tell which of the two a file came from.
        drive.screen(drive.lib("Sun/logo.sys"), 100);
        drive.screen(drive.lib("Sun/logow.sys"), 101);
        drive.screen(drive.lib("Sun/logos.sys"), 102);
    }

    // Creates the parent folders as a side effect, since neither an output stream nor a new image
    // file can be counted on to make them. The file itself is not created.
    stdfs::path at(const std::string& relative) {
        stdfs::create_directories((home / relative).parent_path());
        return home / relative;
    }
    void write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the text is on disk before a command runs. Binary mode and a std::string keep zero
        // bytes, which the qcow2 header needs.
        std::ofstream(at(relative), std::ios::binary) << text;
    }
    // The driver type is raw for both machines, yet the ubuntu disk is expected to be listed as a
    // qcow2 image, so the program must not take the format from this attribute.
    static std::string libvirtMachine(const std::string& name, const stdfs::path& image) {
        return "<domain type='kvm'>\n  <name>" + name + "</name>\n  <devices>\n    <disk type='file' device='disk'>\n"
               "      <driver name='qemu' type='raw'/>\n      <source file='" + image.string() +
               "'/>\n      <target dev='hda' bus='ide'/>\n    </disk>\n  </devices>\n</domain>\n";
    }

    // Takes args by value because the program's path is put in front of them. HOME and the XDG
    // folders all point into the test's home, so the program finds the configurations made by
    // SetUp and not those of whoever runs the tests.
    ProgramRun vistrel(std::vector<std::string> args) {
        args.insert(args.begin(), VISTREL_CLI);
        return runCommand(args, drive.library(),
                          {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                           "XDG_DATA_HOME=" + (home / ".local/share").string(), "PATH=/usr/bin:/bin"});
    }

    // Declared first so that it is destroyed last: the images below have their files under its
    // root.
    TestDrive drive;
    stdfs::path home, ini;
    std::unique_ptr<FatImage> box86, qemu, vbox, dosbox, raspberry;
};

// The lines of text that begin with one of the prefixes, in their order in text.
std::vector<std::string> linesOf(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        // A last line without a newline makes find return npos, which min turns into the text's
        // size. With "/a\nb" and the prefix "/", the first end is 2 and "/a" is kept; then end is
        // 4, "b" does not match, and pos becomes 5, which ends the loop.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        if (text.compare(pos, start.size(), start) == 0) lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

TEST_F(DriveCommand, FindListsEveryDiskTheWindows95OnesFirst) {
    const ProgramRun run = vistrel({"drive", "--find"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string h = home.string();
    const std::string windows = "Windows in C:\\WINDOWS (as MSDOS.SYS names it), screens installed: ";
    const std::string win95 = ", version: Windows 95 (by its files)";
    // Only lines starting with the home path are compared, so headings or hints around them may
    // change freely. A disk found in two ways still has a single line: the VHD names both its
    // VirtualBox machine and the home folder.
    EXPECT_EQ(linesOf(run.out, h + "/"), (std::vector<std::string>{
        h + "/.local/share/86Box/Virtual Machines/Win95/win95.img: raw disk image, 16 MiB; partition 1: " + windows +
            "logo.sys, logow.sys, logos.sys" + win95 + "; seen in: 86Box machine Win95 (" + h +
            "/.local/share/86Box/Virtual Machines/Win95/86box.cfg)",
        h + "/.local/share/dosbox/win 95.img: raw disk image, 16 MiB; partition 1: Windows in C:\\WIN95 (as MSDOS.SYS "
            "names it), screens installed: none" + win95 + "; seen in: DOSBox configuration (" + h +
            "/.config/dosbox-x/dosbox-x-2024.12.04.conf)",
        h + "/.local/share/libvirt/images/win95.img: raw disk image, 16 MiB; " + windows + "none" + win95 + "; seen in: QEMU machine "
            "win95 (" + h + "/.config/libvirt/qemu/win95.xml)",
        h + "/VirtualBox VMs/Win95/Win95.vhd: fixed VHD, 16 MiB; partition 1: " + windows +
            "logo.sys" + win95 + "; seen in: VirtualBox machine Win95 (" + h + "/VirtualBox VMs/Win95/Win95.vbox), home folder",
        h + "/.local/share/libvirt/images/ubuntu.qcow2: qcow2 image, 4 KiB; cannot be used: it is a qcow2 image; QEMU "
            "cannot open it: Unsupported cluster size: 2^0; seen in: "
            "QEMU machine ubuntu (" + h + "/.config/libvirt/qemu/ubuntu.xml)",
        h + "/Downloads/raspios.img: raw disk image, 16 MiB; partition 1: FAT, no Windows folder, screens installed: "
            "none; seen in: home folder",
        h + "/vmware/XP/XP.vmdk: cannot be used: No such file or directory; seen in: VMware "
            "machine XP (" + h + "/vmware/XP/XP.vmx)",
        h + "/Downloads/notes.img: raw disk image, 4 MiB; cannot be used: it holds neither a partition table nor a FAT "
            "file system; seen in: home folder",
    }));

    const ProgramRun json = vistrel({"drive", "--find", "--json"});
    EXPECT_EQ(json.status, 0);
    // Only the start and the end of the JSON are pinned: the first entry in full, then the
    // brackets that close the list. 16777216 is 16 * 1024 * 1024, the 16 MiB of the text form. The
    // four backslashes in C:\\\\WINDOWS are two in the output, which JSON reads as one.
    EXPECT_TRUE(json.out.starts_with("[\n  {\"path\": \"" + h + "/.local/share/86Box/Virtual Machines/Win95/win95.img\", "
                                     "\"kind\": \"raw\", \"size\": 16777216, \"fileSize\": 16777216, \"likelyWindows95\": true, "
                                     "\"problem\": null, \"volumes\": [{\"partition\": 1, \"letter\": \"C:\", \"system\": "
                                     "\"windows-9x\", \"windowsFolder\": \"C:\\\\WINDOWS\", "
                                     "\"windowsFoundBy\": \"MSDOS.SYS\", \"screens\": {\"logo.sys\": true, \"logow.sys\": "
                                     "true, \"logos.sys\": true}, \"problem\": null, \"windowsVersion\": {\"name\": \"Windows 95\", "
                                     "\"winVer\": null}, \"startupScreen\": \"on\"}], \"foundBy\": [{\"what\": \"86Box "
                                     "machine Win95\", \"settings\": \"" + h + "/.local/share/86Box/Virtual Machines/Win95/"
                                     "86box.cfg\"}]},\n"))
        << json.out;
    EXPECT_TRUE(json.out.ends_with("}]}\n]\n")) << json.out;
}

// The four commands build on each other through the same drives.ini: choose, show, install,
// forget. Their order cannot be changed.
TEST_F(DriveCommand, ChoosingADiskWritesDrivesIniAndInstallWritesIntoIt) {
    // The file starts with a comment, another drive, a lower-case c: and a foreign section, to
    // show that the edits leave the user's own lines as they were.
    write(".config/vistrel/drives.ini", "# my drives\n[Mounts]\nD:\\=/data\nc:\\=/mnt/old\n\n[Library]\nFolder=/x\n");
    const std::string vhd = vbox->file().string();

    const ProgramRun chose = vistrel({"drive", "C:", vhd});
    EXPECT_EQ(chose.status, 0) << chose.err;
    EXPECT_EQ(chose.out, "C:\\ is now partition 1 of the fixed VHD " + vhd + " (" + ini.string() +
                             ").\nWindows folder: C:\\WINDOWS (as MSDOS.SYS names it).\nScreens installed: logo.sys.\n"
                             "Windows version: Windows 95 (by its files).\n");
    // Only the value of the c: line changes, and its lower-case spelling stays. No partition was
    // given, so the "#1" was chosen by the program. The Windows folder goes into a new section at
    // the end.
    EXPECT_EQ(TestDrive::read(ini), "# my drives\n[Mounts]\nD:\\=/data\nc:\\=image:" + vhd +
                                        "#1\n\n[Library]\nFolder=/x\n[Windows]\nDirectory=C:\\WINDOWS\n");

    const ProgramRun shown = vistrel({"drive"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("C:\\ = image:" + vhd + "#1\n    partition 1 of a fixed VHD\n    Windows folder: C:\\WINDOWS\n"
                             "    can be written now\n"),
              std::string::npos)
        << shown.out;
    // This counts on the host having no /data folder; where one exists the text would differ.
    EXPECT_NE(shown.out.find("D:\\ = /data\n    folder\n    cannot be written now: it is not there\n"), std::string::npos);

    const ProgramRun installed = vistrel({"--library", drive.library().string(), "install", "Sun"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    // The command names no disk, so install has to reach the VHD through drives.ini. logo.sys
    // belongs in the root of C:, the other two in the Windows folder.
    EXPECT_EQ(vbox->read("/LOGO.SYS"), TestDrive::screenBytes(100));
    EXPECT_EQ(vbox->read("/WINDOWS/LOGOW.SYS"), TestDrive::screenBytes(101));
    EXPECT_EQ(vbox->read("/WINDOWS/LOGOS.SYS"), TestDrive::screenBytes(102));
    // Screen 410 is the one SetUp put into the VHD; it has to be copied to the library before
    // install overwrites it.
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logo.sys")), TestDrive::screenBytes(410)) << "the image's own screen";

    // The letter is accepted here in lower case and without its colon.
    const ProgramRun forgot = vistrel({"drive", "c", "--forget"});
    EXPECT_EQ(forgot.status, 0);
    EXPECT_EQ(forgot.out, "Took C:\\ out of " + ini.string() + ".\nC:\\ is " + (home / ".local/share/vistrel/drive_c").string() +
                              " again, as by default.\n");
    // Forgetting removes the c: line and the Directory key, but the emptied [Windows] heading
    // stays.
    EXPECT_EQ(TestDrive::read(ini), "# my drives\n[Mounts]\nD:\\=/data\n\n[Library]\nFolder=/x\n[Windows]\n");
}

// Status 1 is for a disk or folder that cannot be used, with "nothing was changed" in the message;
// status 2 is for a wrong command line, with a pointer to --help instead.
TEST_F(DriveCommand, BadInputChangesNothingAndSaysWhy) {
    // C: already has a folder here, so a failed command that replaced or dropped it, or added a
    // [Windows] section, would show in the comparison.
    const std::string before = "[Mounts]\nC:\\=/mnt/win95\n";
    write(".config/vistrel/drives.ini", before);
    const std::string h = home.string(), vhd = vbox->file().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // In the "#3" and "#2" cases the part after # is taken as a partition number and the message
    // shows the path without it. The image exists but has no partition 3, and Downloads is a
    // folder.
    const std::vector<Case> cases = {
        {{"drive", "C:", h + "/gone.img"}, 1,
         "vistrel drive: " + h + "/gone.img: No such file or directory; nothing was changed\n"},
        {{"drive", "C:", h + "/Downloads/notes.img"}, 1,
         "vistrel drive: " + h + "/Downloads/notes.img: it holds neither a partition table nor a FAT file system; nothing "
         "was changed\n"},
        {{"drive", "C:", vhd + "#3"}, 1,
         "vistrel drive: " + vhd + ": its partition table has no partition 3; nothing was changed\n"},
        {{"drive", "C:", h + "/Downloads#2"}, 1,
         "vistrel drive: " + h + "/Downloads: it is a folder, which has no partitions; nothing was changed\n"},
        {{"drive", "C:"}, 2, "vistrel drive: give a folder or disk image for C:, or --forget\nTry 'vistrel drive --help'.\n"},
        {{"drive", "CC:", vhd}, 2, "vistrel drive: 'CC:' is no drive letter, such as C:\nTry 'vistrel drive --help'.\n"},
        {{"drive", "--json"}, 2, "vistrel drive: --json goes with --find\nTry 'vistrel drive --help'.\n"},
        {{"drive", "--find", "C:"}, 2, "vistrel drive: unexpected argument 'C:'\nTry 'vistrel drive --help'.\n"},
        {{"drive", "--forget"}, 2, "vistrel drive: --forget needs a drive letter, such as C:\nTry 'vistrel drive --help'.\n"},
        {{"drive", "C:", vhd, "--forget"}, 2, "vistrel drive: --forget takes no folder or disk image\nTry 'vistrel drive --help'.\n"},
        {{"drive", "C:", vhd, "x"}, 2, "vistrel drive: unexpected argument 'x'\nTry 'vistrel drive --help'.\n"},
        {{"drive", "--all"}, 2, "vistrel drive: unknown option '--all'\nTry 'vistrel drive --help'.\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = vistrel(c.args);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // The file is compared after each command, not once at the end, so a failure names the
        // case that changed it.
        EXPECT_EQ(TestDrive::read(ini), before) << c.err;
    }
    // Kept out of the table because only part of its message is matched, while the table compares
    // messages in full.
    const ProgramRun qcow = vistrel({"drive", "C:", h + "/.local/share/libvirt/images/ubuntu.qcow2"});
    EXPECT_EQ(qcow.status, 1);
    EXPECT_NE(qcow.err.find("qcow2"), std::string::npos) << qcow.err;
    EXPECT_EQ(TestDrive::read(ini), before);
}

}  // namespace
}  // namespace vistrel::testing
