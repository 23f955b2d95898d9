#pragma once
// Whether a FAT volume is sound as dosfstools' fsck.fat -n judges it: its
// boot sector, its FAT chains, cross-linked files and files that run past
// their clusters. A name fsck.fat calls bad (control characters in a short
// name, say), the mark of a volume not cleanly shut down, a free-cluster
// count left stale and a backup boot sector that differs are no damage: the
// volume's structure is sound, and Windows lives with them.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/Result.h"

namespace vistrel::fs {

struct VolumeVerdict {
    bool sound = true;
    std::string damage;  // fsck.fat's account of what is wrong, names as it printed them
};

// What fsck.fat -n's exit status and output say.
VolumeVerdict judgeFsck(int status, std::string_view output);

// fsck.fat -n on the volume in file (opened read-only by fsck.fat, from its
// start), or when fd is an open file of ours, on that file; an error, naming
// shownAs, says why it could not be checked.
Result<VolumeVerdict> checkVolume(const std::filesystem::path& file, int fd, std::chrono::milliseconds timeLimit,
                                  const std::string& shownAs);

}  // namespace vistrel::fs
