/*
 * Builds a Candidate from a path: the kind is read first, then each volume is mounted as drive C:
 * in a file system of its own and searched for Windows. A folder counts as a single volume, and an
 * image gives one for each FAT partition found. A failure that concerns the whole disk ends the
 * probe early with its reason in the candidate's problem.
 */
#include "platform/finder/DiskProbe.h"

#include "platform/finder/DiskKind.h"
#include "platform/finder/WindowsLook.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::finder {

fs::MountTable driveCOn(const std::filesystem::path& path, bool image, int partition) {
    fs::MountTable table;
    table.mounts.push_back(fs::Mount{"C:\\", path, image, partition});
    return table;
}

FatVolumeLook probeVolume(const std::filesystem::path& path, bool image, int partition) {
    FatVolumeLook look = lookForWindows(fs::FileSystem(driveCOn(path, image, partition)));
    look.partition = partition;
    return look;
}

Candidate probeDisk(const std::filesystem::path& path) {
    Candidate candidate;
    candidate.path = path;
    const auto file = readDiskKind(path);
    if (!file) {
        candidate.problem = file.error().reason;
        return candidate;
    }
    // Set before the steps that can fail, so that notLookedInto can later tell a problem with a
    // qcow2 image from one with a raw image.
    candidate.kind = file->kind;
    candidate.size = file->size;

    if (candidate.kind == DiskKind::Folder) {
        FatVolumeLook look = probeVolume(path, false, 0);
        if (!look.problem.empty()) candidate.problem = look.problem;
        else candidate.volumes.push_back(std::move(look));
        return candidate;
    }

    std::vector<int> partitions;
    if (auto found = fs::fatPartitions(path)) {
        partitions = *found;
    } else {
        // A kind whose partitions cannot be read from its bytes: the image
        // drive itself says whether it reaches the first FAT volume inside.
        const fs::FileSystem whole(driveCOn(path, true, 0));
        if (const fs::Status usable = whole.checkDrives(); !usable) {
            candidate.problem = usable.error().reason;
            return candidate;
        }
        partitions = {0};
    }
    // A volume's own problem stays in its entry, so one unreadable partition does not hide the
    // others.
    for (int partition : partitions) candidate.volumes.push_back(probeVolume(path, true, partition));
    return candidate;
}

}  // namespace vistrel::finder
