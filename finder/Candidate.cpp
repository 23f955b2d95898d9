/*
 * Judges a disk and its FAT volumes from findings already filled in: whether screens can go on a
 * volume, and which volume would be drive C:. driveVolume and likelyWindows95 both build on
 * windowsVolume, and the pointers returned point into volumes, so they last only while that vector
 * is unchanged.
 */
#include "finder/Candidate.h"

namespace vistrel::finder {

std::string FatVolumeLook::notForScreens() const {
    if (!problem.empty()) return problem;
    if (!bootable) return "it is a logical drive, which a PC never starts from";
    switch (system) {
        case WindowsSystem::Dos: return "it holds DOS without Windows 95, 98 or ME, which shows none of these screens";
        case WindowsSystem::Windows3:
            return "it holds Windows 3.x (WIN.COM in " + windowsFolder +
                   ", no MSDOS.SYS of Windows 95, 98 or ME), which shows none of these screens";
        default: return "";
    }
}

bool Candidate::notLookedInto() const {
    return !problem.empty() && volumes.empty() && kind != DiskKind::Unknown && kind != DiskKind::Folder &&
           kind != DiskKind::Raw && kind != DiskKind::FixedVhd;
}

bool Candidate::likelyWindows95() const { return problem.empty() && windowsVolume() != nullptr; }

const FatVolumeLook* Candidate::windowsVolume() const {
    const FatVolumeLook* best = nullptr;
    // The first match stays unless a later one is the boot partition: with matches on partitions 1
    // and 2 and boot set on 2, partition 2 wins.
    for (const FatVolumeLook& volume : volumes)
        if (volume.clue == WindowsClue::MsDosSys && volume.problem.empty() && (!best || (volume.boot && !best->boot)))
            best = &volume;
    return best;
}

const FatVolumeLook* Candidate::driveVolume() const {
    if (const FatVolumeLook* windows = windowsVolume()) return windows;
    const FatVolumeLook* first = nullptr;
    // Unreadable volumes and logical drives are passed over, even one marked boot.
    for (const FatVolumeLook& volume : volumes) {
        if (!volume.problem.empty() || !volume.bootable) continue;
        if (volume.boot) return &volume;
        if (!first) first = &volume;
    }
    return first;
}

}  // namespace vistrel::finder
