#pragma once
// The check a FAT volume gets before our programs touch what a copy cut
// short left on it: a temporary whose cluster chain was not written whole
// would lead mdel past its end, into clusters that are free or another
// file's. dosfstools' fsck.fat checks and repairs the volume, as ScanDisk
// repairs a disk after a power cut. fsck.fat reads a volume from the start of
// a file, so it works on a copy of the volume's bytes (made beside the image
// where the file system can share them, else in the temporary folder), and
// what it changed is written back to the image.

#include <chrono>
#include <string>

#include "platform/fs/Result.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::fs {

struct VolumeRepair {
    bool changed = false;
    std::string what;  // fsck.fat's account of what it repaired
};

// A copy of the volume's bytes in an unnamed file, made beside the image
// where the file system can share them, else in the temporary folder; -1,
// with errno set, when none can be made. The caller closes it.
int copyOfVolume(const std::filesystem::path& image, int imageFd, const FatVolume& volume);

// Checks and repairs the volume of the image open as imageFd (for reading),
// writing what fsck.fat changed through writeFd. A failure says why the
// volume could not be checked.
Result<VolumeRepair> repairVolume(const std::filesystem::path& image, int imageFd, const FatVolume& volume,
                                  std::chrono::milliseconds timeLimit);

}  // namespace vistrel::fs
