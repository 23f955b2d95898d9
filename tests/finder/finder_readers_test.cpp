// Each emulator's and virtual machine's settings, written as the program
// writes them, read for the disk images they name; and the mount table.

#include <gtest/gtest.h>

#include <fstream>

#include "finder/DosBox.h"
#include "finder/EightySixBox.h"
#include "finder/HostMounts.h"
#include "finder/Libvirt.h"
#include "finder/PCem.h"
#include "finder/VMware.h"
#include "finder/VirtualBox.h"
#include "tests/fixtures/TestDrive.h"

namespace vistrel::finder {
namespace {

using testing::TestDrive;
namespace stdfs = std::filesystem;

// Writes settings files into a temporary home folder, hands them to the reader of each emulator or
// virtual machine, and compares the paths and origins that come back. The disk images named in
// those files are never created, so the readers are judged on the text alone. The mount table test
// stands apart: it parses a string and needs no folder.
class FinderReaders : public ::testing::Test {
protected:
    FinderReaders() {
        places.home = drive.root() / "home";
        places.configHome = places.home / ".config";
        places.dataHome = places.home / ".local/share";
    }

    // Returns the absolute path, because a reader takes the settings file itself as its first
    // argument. The stream is a temporary that is closed at the end of its statement, so the text
    // is complete on disk before a reader opens it.
    stdfs::path write(const std::string& relative, const std::string& text) {
        const stdfs::path file = places.home / relative;
        stdfs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Keeps the reader's order and any repeats, so comparing the result with a list also fails on
    // a duplicate or on disks in another order.
    std::vector<std::string> paths(const std::vector<NamedDisk>& disks) {
        std::vector<std::string> out;
        for (const NamedDisk& disk : disks) out.push_back(disk.path.string());
        return out;
    }

    TestDrive drive;
    FindPlaces places;
};

TEST_F(FinderReaders, EachReaderFindsTheDisksItsProgramWouldMount) {
    const std::string h = places.home.string();
    struct Case {
        std::string file, text;
        // A plain function pointer lets one loop drive the six readers, which therefore have to
        // share this signature.
        std::vector<NamedDisk> (*read)(const stdfs::path&, const FindPlaces&);
        std::vector<std::string> disks;
        // The label expected on each disk. 86Box and PCem keep no machine name in the text below,
        // so theirs come from the path: the folder Win95 and the file name Pentium without its
        // extension.
        std::string origin;
    };
    // Relative names count from the folder of the settings file, so win95.img lands beside
    // 86box.cfg, while absolute ones stay as they are. Floppies, CD-ROMs, block devices and empty
    // names give no disk. In the libvirt text &apos; has to become an apostrophe. VirtualBox
    // yields the image attached to the controller, here the nested {diff}, and neither its parent
    // {base} nor the unattached {spare}.
    const std::vector<Case> cases = {
        {".local/share/86Box/Virtual Machines/Win95/86box.cfg",
         "[General]\nvid_renderer = qt_software\n\n[Hard disks]\nhdd_01_parameters = 63, 16, 1023, 0, ide\n"
         "hdd_01_fn = win95.img\nhdd_01_ide_channel = 0:0\nhdd_02_fn = " + h + "/disks/data.vhd\n\n"
         "[Floppy and CD-ROM drives]\nfdd_01_fn = boot.img\n",
         eightySixBoxDisks, {h + "/.local/share/86Box/Virtual Machines/Win95/win95.img", h + "/disks/data.vhd"},
         "86Box machine Win95"},
        {".pcem/configs/Pentium.cfg",
         "gameblaster = 0\nhdc_sectors = 63\nhdc_fn = " + h + "/.pcem/imgs/win95.img\nhdd_fn = \nhde_fn = cd.img\n"
         "disc_a = floppy.img\n[Joystick 0]\njoystick_0_nr = 0\n",
         pcemDisks, {h + "/.pcem/imgs/win95.img", h + "/.pcem/configs/cd.img"}, "PCem machine Pentium"},
        {".config/libvirt/qemu/win95.xml",
         "<!--\nWARNING: THIS IS AN AUTO-GENERATED FILE.\n-->\n<domain type='kvm'>\n  <name>win95</name>\n  <devices>\n"
         "    <disk type='file' device='disk'>\n      <driver name='qemu' type='raw'/>\n"
         "      <source file='" + h + "/VMs/it&apos;s win95.img'/>\n      <target dev='hda' bus='ide'/>\n    </disk>\n"
         "    <disk type='file' device='cdrom'>\n      <source file='" + h + "/iso/win95.iso'/>\n    </disk>\n"
         "    <disk type='block' device='disk'>\n      <source dev='/dev/sdb'/>\n    </disk>\n  </devices>\n</domain>\n",
         libvirtDisks, {h + "/VMs/it's win95.img"}, "QEMU machine win95"},
        {"VirtualBox VMs/Win95/Win95.vbox",
         "<?xml version=\"1.0\"?>\n<VirtualBox xmlns=\"http://www.virtualbox.org/\" version=\"1.19-linux\">\n"
         "  <Machine uuid=\"{m}\" name=\"Win95\">\n    <MediaRegistry>\n      <HardDisks>\n"
         "        <HardDisk uuid=\"{base}\" location=\"Win95.vdi\" format=\"VDI\" type=\"Normal\">\n"
         "          <HardDisk uuid=\"{diff}\" location=\"Snapshots/{diff}.vdi\" format=\"VDI\"/>\n"
         "        </HardDisk>\n        <HardDisk uuid=\"{spare}\" location=\"spare.vdi\" format=\"VDI\"/>\n"
         "      </HardDisks>\n    </MediaRegistry>\n    <StorageControllers>\n"
         "      <StorageController name=\"IDE\" type=\"PIIX4\">\n"
         "        <AttachedDevice type=\"HardDisk\" port=\"0\" device=\"0\"><Image uuid=\"{diff}\"/></AttachedDevice>\n"
         "        <AttachedDevice passthrough=\"false\" type=\"DVD\" port=\"1\" device=\"0\"/>\n"
         "      </StorageController>\n    </StorageControllers>\n  </Machine>\n</VirtualBox>\n",
         virtualBoxDisks, {h + "/VirtualBox VMs/Win95/Snapshots/{diff}.vdi"}, "VirtualBox machine Win95"},
        {"vmware/Windows 95/Windows 95.vmx",
         ".encoding = \"UTF-8\"\ndisplayName = \"Windows 95\"\nide0:0.present = \"TRUE\"\n"
         "ide0:0.fileName = \"Windows 95-000001.vmdk\"\nide1:0.present = \"TRUE\"\nide1:0.fileName = \"/iso/w95.iso\"\n"
         "ide1:0.deviceType = \"cdrom-image\"\nscsi0:1.present = \"FALSE\"\nscsi0:1.fileName = \"old.vmdk\"\n"
         "SCSI0:2.FILENAME = \"a|22quote|22.vmdk\"\nfloppy0.fileName = \"boot.flp\"\n",
         vmwareDisks, {h + "/vmware/Windows 95/Windows 95-000001.vmdk", h + "/vmware/Windows 95/a\"quote\".vmdk"},
         "VMware machine Windows 95"},
        {".config/dosbox-x/dosbox-x-2024.12.04.conf",
         "[sdl]\nfullscreen=false\n[dos]\nver=7.1\n# imgmount c never.img\n[autoexec]\n"
         "imgmount c \"" + h + "/dos/win 95.img\" -t hdd -size 512,63,16,520\n@IMGMOUNT 3 data.img -ide 2m\n"
         "imgmount d win95cd.iso -t iso\nimgmount a floppy.img -t floppy\nimgmount -u c\nimgmount e ~/e.vhd\nboot c:\n",
         dosBoxDisks, {h + "/dos/win 95.img", h + "/.config/dosbox-x/data.img", h + "/e.vhd"}, "DOSBox configuration"},
    };
    // The VMware row expects keys to match in any letter case, |22 to become a quotation mark, and
    // a device marked present = FALSE to be dropped while one without that key counts. The DOSBox
    // row expects IMGMOUNT in any case, with or without a leading @, quoted paths, and ~ as the
    // home folder; the iso and floppy mounts and the -u line name nothing.
    for (const Case& c : cases) {
        const stdfs::path file = write(c.file, c.text);
        const std::vector<NamedDisk> disks = c.read(file, places);
        EXPECT_EQ(paths(disks), c.disks) << c.file;
        // An empty list would pass this loop unchecked, but each row expects at least one disk, so
        // the comparison of paths has already failed by then.
        for (const NamedDisk& disk : disks) EXPECT_EQ(disk.origin, (Origin{c.origin, file})) << c.file;
    }
}

TEST_F(FinderReaders, RegistriesLeadToTheirMachines) {
    const std::string h = places.home.string();
    write("VirtualBox VMs/W95/W95.vbox",
          "<VirtualBox><Machine name=\"W95\"><MediaRegistry><HardDisks>"
          "<HardDisk uuid=\"{a}\" location=\"W95.vhd\"/></HardDisks></MediaRegistry><StorageControllers>"
          "<StorageController><AttachedDevice type=\"HardDisk\"><Image uuid=\"{a}\"/></AttachedDevice>"
          "</StorageController></StorageControllers></Machine></VirtualBox>");
    // The first entry leads to the .vbox file written above. The second names a file that does not
    // exist, which must add nothing and must not spoil the rest.
    const stdfs::path registry = write(".config/VirtualBox/VirtualBox.xml",
          "<VirtualBox><Global><MachineRegistry><MachineEntry uuid=\"{m}\" src=\"" + h + "/VirtualBox VMs/W95/W95.vbox\"/>"
          "<MachineEntry uuid=\"{gone}\" src=\"" + h + "/gone/gone.vbox\"/></MachineRegistry>"
          "<MediaRegistry><HardDisks><HardDisk uuid=\"{b}\" location=\"" + h + "/old/base.vdi\"/></HardDisks>"
          "</MediaRegistry></Global></VirtualBox>");
    // The registry's own disks come first, then those of the machines. {b} is attached to nothing
    // here and is still returned, unlike the spare disk in a machine's own file.
    EXPECT_EQ(paths(virtualBoxDisks(registry, places)),
              (std::vector<std::string>{h + "/old/base.vdi", h + "/VirtualBox VMs/W95/W95.vhd"}));

    write("vmware/W95/W95.vmx", "displayName = \"W95\"\nide0:0.fileName = \"W95.vmdk\"\n");
    const stdfs::path inventory = write(".vmware/inventory.vmls",
          ".encoding = \"UTF-8\"\nvmlist1.config = \"" + h + "/vmware/W95/W95.vmx\"\nvmlist1.DisplayName = \"W95\"\n");
    // W95.vmdk is resolved against the folder of the .vmx file that names it, not against .vmware,
    // where the inventory lies.
    EXPECT_EQ(paths(vmwareDisks(inventory, places)), std::vector<std::string>{h + "/vmware/W95/W95.vmdk"});
    // The inventory has to lead the list of settings files, ahead of any single machine's file.
    EXPECT_EQ(vmwareSettings(places).front(), inventory);
}

TEST_F(FinderReaders, BrokenOrHostileSettingsNameNothing) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {".config/libvirt/qemu/broken.xml", "<domain><devices><disk type='file'><source file='/x.img'"},
        {".config/libvirt/qemu/entity.xml",
         "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><domain><devices><disk type='file'>"
         "<source file='&e;'/></disk></devices></domain>"},
        {".config/VirtualBox/VirtualBox.xml", "not xml at all \x01\x02"},
        {".local/share/86Box/Virtual Machines/X/86box.cfg", std::string(2 << 20, 'x')},
    };
    // Each text goes through three readers, not only the one its path suggests, so a reader must
    // also return an empty list for a format that is not its own. The last text is 2 MiB (2 << 20
    // bytes) without a single line break.
    for (const auto& [name, text] : files) {
        const stdfs::path file = write(name, text);
        std::vector<NamedDisk> disks = libvirtDisks(file, places);
        for (NamedDisk& d : virtualBoxDisks(file, places)) disks.push_back(d);
        for (NamedDisk& d : eightySixBoxDisks(file, places)) disks.push_back(d);
        for (const NamedDisk& disk : disks) EXPECT_EQ(disk.path.string().find("passwd"), std::string::npos) << name;
        // The entity file may still yield a disk, so only the check on the path applies to it; the
        // other three must yield none.
        if (name.find("entity") == std::string::npos) {
            EXPECT_TRUE(disks.empty()) << name;
        }
    }
}

TEST(FinderMounts, ReadsTheKernelsMountTable) {
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/me/WIN\\04095 rw,nosuid master:2 - vfat /dev/sdb1 rw,fmask=0022\n"
        "41 22 0:50 / /home/me/net rw - nfs4 server:/x rw\n"
        "garbage line\n"
        "42 22 8:18 / /mnt/old rw - msdos /dev/sdb2 rw";
    // Five lines give four mounts: the garbage line is skipped without ending the parse, and the
    // last line counts although no newline closes it. The fields before the dash vary in number
    // (shared:1, master:2 or none), so the type has to be found from the dash and not by a fixed
    // column.
    const std::vector<MountPoint> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4u);
    // The table writes a space as the octal escape \040, so WIN\04095 is read as \040 followed by
    // 95.
    EXPECT_EQ(mounts[1].path, "/media/me/WIN 95");
    EXPECT_EQ(mounts[1].type, "vfat");
    // Index 3 is the msdos line, since the skipped garbage line takes up no index.
    EXPECT_TRUE(isFatType(mounts[1].type) && isFatType(mounts[3].type) && !isFatType(mounts[0].type));
    EXPECT_TRUE(isLocalDiskType("ext4"));
    EXPECT_FALSE(isLocalDiskType("nfs4"));
    EXPECT_FALSE(isLocalDiskType("fuse.sshfs"));
}

}  // namespace
}  // namespace vistrel::finder
