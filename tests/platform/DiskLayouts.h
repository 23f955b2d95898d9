#pragma once
// Disks laid out as Windows 95, 98 and ME installs and emulators leave them,
// made by the tools themselves (truncate, sfdisk, mkfs.fat --offset, mtools):
// FAT16 and FAT32, CHS and LBA types, an active partition, extended
// partitions with logical drives, hidden partitions, a superfloppy. Each
// layout says where Windows reads its screens from, so that a test can look
// there (and nowhere else) for the bytes an install wrote.

#include <string>
#include <vector>

#include "tests/platform/Win95Disk.h"

namespace vistrel::fs::fstest {

// One partition of a layout; sectors of 512 bytes.
struct LaidOutPartition {
    long start = 0, sectors = 0;
    std::string type = "6";  // sfdisk's type: 6 FAT16, c FAT32 LBA, e FAT16 LBA, 16 hidden FAT16, 5 extended
    bool active = false;
    int fatBits = 16;  // 0: no file system
};

struct DiskLayoutCase {
    const char* name;
    int megabytes;
    std::vector<LaidOutPartition> partitions;  // in table order; those after an extended one are its logical drives
    bool bare = false;                         // the whole disk one FAT16 volume, no partition table
    // What lies where: the partition (its start sector; 0 for the bare volume)
    // of the boot drive, and of the Windows folder, and MSDOS.SYS's WinDir.
    long bootStart = 0;
    long windowsStart = 0;
    std::string winDir = "C:\\WINDOWS";
    std::string windowsFolder = "WINDOWS";  // its name on its own partition
    // Partitions that must end up without any screen (their start sectors).
    std::vector<long> untouched;
};

// A partition of the disk at its start sector, as FatImage reaches one.
inline TwoPartitionDisk::Partition partitionAt(const std::filesystem::path& file, long start) {
    return TwoPartitionDisk::Partition(file, start * 512);
}

// Makes the disk of c at file: its table, its file systems, Windows 95 on the
// boot partition (MSDOS.SYS naming c.winDir, IO.SYS, COMMAND.COM) and its
// folder with WIN.COM where c says.
inline void makeLaidOutDisk(const std::filesystem::path& file, const DiskLayoutCase& c) {
    const std::string f = shellQuoted(file.string());
    FatImage::run("rm -f " + f + " && truncate -s " + std::to_string(c.megabytes) + "M " + f);
    if (c.bare) {
        FatImage::run("mkfs.fat -F 16 " + f + " >/dev/null");
    } else {
        std::string script = "label: dos\\n";
        for (const LaidOutPartition& p : c.partitions)
            script += "start=" + std::to_string(p.start) + (p.sectors ? ", size=" + std::to_string(p.sectors) : "") +
                      ", type=" + p.type + (p.active ? ", bootable" : "") + "\\n";
        FatImage::run("printf '" + script + "' | sfdisk -q " + f);
        for (const LaidOutPartition& p : c.partitions) {
            if (p.fatBits == 0) continue;
            FatImage::run("mkfs.fat -F " + std::to_string(p.fatBits) + (p.fatBits == 32 ? " -s 1" : "") + " --offset " +
                          std::to_string(p.start) + " " + f + " " + std::to_string(p.sectors / 2) + " >/dev/null 2>&1");
        }
    }
    TwoPartitionDisk::Partition boot = partitionAt(file, c.bootStart);
    boot.put("/MSDOS.SYS", msdosSys(c.winDir, "C:\\WINDOWS"), "+h +s +r");
    boot.put("/IO.SYS", "io", "+h +s +r");
    boot.put("/COMMAND.COM", "command");
    partitionAt(file, c.windowsStart).put("/" + c.windowsFolder + "/WIN.COM", "win");
}

}  // namespace vistrel::fs::fstest
