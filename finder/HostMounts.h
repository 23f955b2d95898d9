#pragma once
// The mount table as the kernel gives it in /proc/self/mountinfo: where each
// file system is mounted and its type. Mounted FAT file systems (vfat,
// msdos), such as an old PC's disk, are candidates themselves; the others
// tell the look through the home folder which folders lie on a network.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::finder {

struct MountPoint {
    std::filesystem::path path;
    std::string type;  // "vfat", "ext4", "nfs4", "fuse.sshfs", ...
};

// The mounts of mountinfo text, in its order; lines that do not parse are left out.
std::vector<MountPoint> parseMountInfo(std::string_view text);

bool isFatType(std::string_view type);
// A file system on a disk of this machine, which a look may go into
// without waiting on a network or another program.
bool isLocalDiskType(std::string_view type);

}  // namespace vistrel::finder
