#pragma once
// What a FAT file system holds, read through the file-system layer with the
// volume as drive C:, whatever kind of drive it is: what starts from it, the
// Windows folder and which of the three screens are installed. Reads only.

#include "finder/Candidate.h"
#include "library/WindowsSystem.h"
#include "platform/fs/FileSystem.h"

namespace vistrel::finder {

// What drive C: of fs holds, its paths in DOS's letters reached through
// onDrive (see lookAtBootDrive): what starts from it, the Windows folder as
// MSDOS.SYS names it (else the folder holding WIN.COM of Windows 3.x), the
// screens installed; or why the drive cannot be read. partition is left 0.
FatVolumeLook lookForWindows(const fs::FileSystem& fs, const DosPathOnDrive& onDrive = {});

}  // namespace vistrel::finder
