#pragma once
// One candidate looked at: its kind by content, each FAT file system it
// holds and what that holds. Inside an image it reads through the
// file-system layer's own image drive, so that every kind of image that
// drive reaches is looked into; nothing is written and nothing is left open.

#include <filesystem>

#include "platform/finder/Candidate.h"
#include "platform/fs/Mounts.h"

namespace vistrel::finder {

// The folder or image file at path (foundBy left empty).
Candidate probeDisk(const std::filesystem::path& path);

// What one FAT volume holds: the folder at path, or partition of the image
// at path (0: its first FAT volume), its number set.
FatVolumeLook probeVolume(const std::filesystem::path& path, bool image, int partition);

// What drive C: is when it is the folder, or the FAT volume (partition 0:
// the first, or a bare volume) of the image, at path.
fs::MountTable driveCOn(const std::filesystem::path& path, bool image, int partition);

}  // namespace vistrel::finder
