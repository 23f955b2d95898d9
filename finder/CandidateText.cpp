/*
 * Turns the findings about a disk's volumes into short English phrases. volumeText builds the full
 * line for one volume from the smaller helpers, testing for a read failure first, then a logical
 * drive, then the system found.
 */
#include "finder/CandidateText.h"

#include <cstdio>

#include "platform/fs/ShownText.h"

namespace vistrel::finder {

namespace {
constexpr const char* kScreenNames[] = {"logo.sys", "logow.sys", "logos.sys"};
}

// The unit is chosen before rounding, and only GiB keeps a decimal: 536870912 bytes give "512 MiB"
// and 2147483648 give "2.0 GiB".
std::string sizeText(std::uint64_t bytes) {
    const double kib = double(bytes) / 1024.0;
    char text[32];
    if (kib >= 1024.0 * 1024.0) std::snprintf(text, sizeof text, "%.1f GiB", kib / (1024.0 * 1024.0));
    else if (kib >= 1024.0) std::snprintf(text, sizeof text, "%.0f MiB", kib / 1024.0);
    else std::snprintf(text, sizeof text, "%.0f KiB", kib);
    return text;
}

// Every clue but MsDosSys gets the WIN.COM wording, None included, so volumeText asks only once a
// Windows folder is known.
std::string_view clueText(WindowsClue clue) {
    return clue == WindowsClue::MsDosSys ? "as MSDOS.SYS names it" : "holding WIN.COM";
}

std::string screensText(const FatVolumeLook& volume) {
    std::string text;
    // The slot indexes both arrays, so kScreenNames must keep the order of volume.screens.
    for (int slot = 0; slot < 3; ++slot)
        if (volume.screens[slot]) text += (text.empty() ? "" : ", ") + std::string(kScreenNames[slot]);
    return text.empty() ? "none" : text;
}

std::string folderText(const FatVolumeLook& volume) {
    std::string text = fs::shownPath(volume.windowsFolder);
    // A folder on C: has no other letters and gets no suffix; one on D: held by partition 2 ends
    // in " on partition 2".
    for (const fs::DriveLetter& other : volume.otherLetters) text += " on partition " + std::to_string(other.partition);
    return text;
}

std::string startupScreenText(const FatVolumeLook& volume) {
    return volume.startupScreenOff ? "start-up screen turned off (Logo=0 in MSDOS.SYS)" : "start-up screen on";
}

std::string volumeText(const FatVolumeLook& volume) {
    std::string text = volume.partition > 0 ? "partition " + std::to_string(volume.partition) + ": " : "";
    if (!volume.problem.empty()) return text + "cannot be read: " + fs::escapedText(volume.problem);
    // A letter of 0 means DOS gives none, and the brackets are then left out.
    if (!volume.bootable)
        return text + "FAT, a logical drive" + (volume.letter ? std::string(" (") + volume.letter + ":)" : std::string());
    switch (volume.system) {
        case WindowsSystem::Dos: return text + "DOS without Windows, which shows none of the screens";
        case WindowsSystem::Windows3:
            return text + "Windows 3.x in " + folderText(volume) + " (holding WIN.COM), which shows none of the screens";
        default: break;
    }
    // Of Windows 95, 98 and ME: which one, and the start-up screen turned off.
    std::string windows;
    // windows stays empty for any other system, so both endings below can append it
    // unconditionally.
    if (volume.system == WindowsSystem::Windows9x) {
        windows = ", version: " + versionText(volume.version);
        if (volume.startupScreenOff) windows += ", " + startupScreenText(volume);
    }
    if (volume.windowsFolder.empty())
        return text + "FAT, no Windows folder, screens installed: " + screensText(volume) + windows;
    return text + "Windows in " + folderText(volume) + " (" + std::string(clueText(volume.clue)) +
           "), screens installed: " + screensText(volume) + windows;
}

}  // namespace vistrel::finder
