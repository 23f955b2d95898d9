#pragma once
// A candidate's facts in words, as the command line and the window both tell
// them: sizes, how the Windows folder was found, which screens are there.

#include <cstdint>
#include <string>
#include <string_view>

#include "finder/Candidate.h"

namespace vistrel::finder {

// "4 KiB", "512 MiB", "1.5 GiB"
std::string sizeText(std::uint64_t bytes);

// "as MSDOS.SYS names it" or "holding WIN.COM".
std::string_view clueText(WindowsClue clue);

// "logo.sys, logos.sys", or "none".
std::string screensText(const FatVolumeLook& volume);

// "D:\WINDOWS on partition 5": the Windows folder, and the partition of the
// letter besides C: it lies on; shown escaped.
std::string folderText(const FatVolumeLook& volume);

// "start-up screen turned off (Logo=0 in MSDOS.SYS)" or "start-up screen on".
std::string startupScreenText(const FatVolumeLook& volume);

// What a volume holds, names shown escaped; of Windows 95, 98 and ME also
// which one and, when it is, that the start-up screen is turned off:
// "partition 1: Windows in C:\WINDOWS (as MSDOS.SYS names it), screens installed: logo.sys,
// version: Windows 98 SE (WinVer=4.10.2222), start-up screen turned off (Logo=0 in MSDOS.SYS)"
std::string volumeText(const FatVolumeLook& volume);

}  // namespace vistrel::finder
