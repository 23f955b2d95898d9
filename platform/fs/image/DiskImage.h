#pragma once
// Where the FAT volume of a virtual machine's disk image starts: the image's
// kind read from its own bytes (a raw disk with an MBR partition table, a bare
// FAT volume, a fixed VHD), or why it cannot be a drive.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/Result.h"

namespace vistrel::fs {

struct FatVolume {
    std::uint64_t offset = 0;  // of the volume's boot sector in the file, in bytes
    std::uint64_t size = 0;    // the bytes the volume spans, as its boot sector says
};

// The FAT volume of image: partition (1-4 primary, 5 and up logical) of its
// MBR partition table, or with partition 0 the boot partition (bootPartition
// below) or the whole file when it is one bare volume. An error names the file and says
// what it is instead (qcow2, VDI, VMDK, dynamic VHD, no FAT volume, ...), or
// that it is shorter than its partition table or boot sector says. A message
// names shownAs when it is given (the image whose disk file is).
Result<FatVolume> findFatVolume(const std::filesystem::path& file, int partition,
                                const std::filesystem::path& shownAs = {});

// One partition of an MBR partition table.
struct DiskPartition {
    int number = 0;          // 1-4 primary, 5 and up the logical drives of the extended partition
    unsigned char type = 0;  // the table's type byte: 0x06 FAT16, 0x0C FAT32 (LBA), 0x16 a hidden FAT16, ...
    bool active = false;     // marked as the one the PC starts from
    std::uint64_t offset = 0, size = 0;  // in bytes, as the table gives them
    bool fat = false;        // findFatVolume reaches a FAT volume in it

    bool primary() const { return number <= 4; }
};

// A disk as its first sectors lay it out.
struct DiskLayout {
    std::uint64_t size = 0;   // of the disk in bytes (a fixed VHD's footer left out)
    bool bareVolume = false;  // the whole disk is one FAT volume, without a partition table
    std::vector<DiskPartition> partitions;  // primary ones first, then the logical ones, in order
};

// The partitions of the disk in file (a raw disk, or QEMU's raw view of one
// when shownAs names the image), or why it holds no FAT volume at all, as
// findFatVolume(file, 0) says it. A message names shownAs when it is given.
Result<DiskLayout> readDiskLayout(const std::filesystem::path& file, const std::filesystem::path& shownAs = {});

// The partition a PC starts DOS and Windows from: the active primary FAT
// partition, else the first primary FAT partition, else the first FAT
// partition; 0 for a bare volume (or a disk without FAT).
int bootPartition(const DiskLayout& layout);

// Whether DOS gives a drive letter to a partition of this type when it is
// not the one started from: FAT12, FAT16 and FAT32, CHS or LBA, not hidden.
bool dosReadsType(unsigned char type);

// A drive letter and the FAT volume it names (partition 0: the bare volume).
struct DriveLetter {
    char letter = 'C';
    int partition = 0;
    bool operator==(const DriveLetter&) const = default;
};

// The letters DOS gives the FAT volumes of one disk when boot is the
// partition it starts from: C: the boot partition, then D:, E:, ... the
// logical drives of the extended partition in order, then the other primary
// partitions; a partition DOS does not read (hidden, not FAT) has none.
std::vector<DriveLetter> dosLetters(const DiskLayout& layout, int boot);

// Every FAT volume of image that findFatVolume reaches, by the number it
// takes: 0 alone for a bare volume, else each partition holding one. An
// error says why there is none, as findFatVolume(image, 0) does.
Result<std::vector<int>> fatPartitions(const std::filesystem::path& image);

}  // namespace vistrel::fs
