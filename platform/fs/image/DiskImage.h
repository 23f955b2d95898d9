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
// MBR partition table, or with partition 0 the first FAT partition or the
// whole file when it is one bare volume. An error names the file and says
// what it is instead (qcow2, VDI, VMDK, dynamic VHD, no FAT volume, ...), or
// that it is shorter than its partition table or boot sector says. A message
// names shownAs when it is given (the image whose disk file is).
Result<FatVolume> findFatVolume(const std::filesystem::path& file, int partition,
                                const std::filesystem::path& shownAs = {});

// Every FAT volume of image that findFatVolume reaches, by the number it
// takes: 0 alone for a bare volume, else each partition holding one. An
// error says why there is none, as findFatVolume(image, 0) does.
Result<std::vector<int>> fatPartitions(const std::filesystem::path& image);

}  // namespace vistrel::fs
