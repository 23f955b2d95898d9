#pragma once
// What a FAT file system holds, read through the file-system layer with the
// volume as drive C:, whatever kind of drive it is: the Windows folder and
// which of the three screens are installed. Reads only.

#include "platform/finder/Candidate.h"
#include "platform/fs/FileSystem.h"

namespace vistrel::finder {

// The Windows folder of drive C: of fs as MSDOS.SYS names it ([Paths]
// WinDir=), else the first folder holding WIN.COM (C:\WINDOWS first); the
// screens installed; or why the drive cannot be read. partition is left 0.
FatVolumeLook lookForWindows(const fs::FileSystem& fs);

}  // namespace vistrel::finder
