/*
 * Answers questions about a probed disk from its recorded fields alone, without reading the disk
 * again.
 */
#include "platform/finder/Candidate.h"

namespace vistrel::finder {

bool Candidate::notLookedInto() const {
    return !problem.empty() && kind != DiskKind::Unknown && kind != DiskKind::Folder && kind != DiskKind::Raw &&
           kind != DiskKind::FixedVhd;
}

bool Candidate::likelyWindows95() const {
    const FatVolumeLook* volume = windowsVolume();
    return volume && volume->clue == WindowsClue::MsDosSys;
}

const FatVolumeLook* Candidate::windowsVolume() const {
    // The first MSDOS.SYS volume beats an earlier WIN.COM one: for the clues WinCom, MsDosSys,
    // MsDosSys the second volume is returned.
    const FatVolumeLook* best = nullptr;
    for (const FatVolumeLook& volume : volumes)
        if (volume.clue != WindowsClue::None &&
            (!best || (volume.clue == WindowsClue::MsDosSys && best->clue != WindowsClue::MsDosSys)))
            best = &volume;
    return best;
}

}  // namespace vistrel::finder
