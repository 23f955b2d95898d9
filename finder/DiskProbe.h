#pragma once
// One candidate looked at: its kind by content, each FAT file system it
// holds and what that holds. Inside an image it reads through the
// file-system layer's own image drive, so that every kind of image that
// drive reaches is looked into, every partition of it through one view of
// its disk; nothing is written and nothing is left open.

#include <filesystem>

#include "finder/Candidate.h"
#include "platform/fs/Mounts.h"

namespace vistrel::finder {

// The folder or image file at path (foundBy left empty). Each primary FAT
// partition (or the bare volume, or the folder) is looked at as drive C:,
// the disk's other partitions lettered as DOS letters them then; a logical
// drive is only read.
Candidate probeDisk(const std::filesystem::path& path);

// What drive C: is when it is the folder, or the FAT volume (partition 0:
// the boot partition, or a bare volume) of the image, at path.
fs::MountTable driveCOn(const std::filesystem::path& path, bool image, int partition);

// The same with the other letters that the Windows folder of volume needs
// (FatVolumeLook::otherLetters): the drives Windows reads its screens from.
fs::MountTable drivesOf(const std::filesystem::path& path, bool image, const FatVolumeLook& volume);

}  // namespace vistrel::finder
