#pragma once
// What the look for Windows 95 disks hands back: each disk image or folder
// that could be drive C:, what it is by its own content, and what each of
// its FAT file systems holds.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "library/WindowsSystem.h"
#include "platform/fs/image/DiskImage.h"

namespace vistrel::finder {

// A disk's kind as its bytes tell it, never its name.
enum class DiskKind {
    Unknown,          // it could not be read
    Folder,           // a host folder (a mounted FAT file system, a copy of a disk)
    Raw,              // a raw disk image: a partition table or a bare volume at the start
    FixedVhd,         // raw data followed by a VHD footer
    DynamicVhd,
    DifferencingVhd,
    Qcow2,            // QEMU copy-on-write
    Vdi,              // VirtualBox
    Vmdk,             // VMware (a sparse extent or a descriptor)
    Vhdx,             // Hyper-V
};

// "raw disk image", "qcow2 image", ...
std::string_view kindName(DiskKind kind);

// How the Windows folder of a FAT file system was found.
enum class WindowsClue {
    None,     // no Windows folder
    MsDosSys, // MSDOS.SYS names it ([Paths] WinDir=), as Windows 95, 98 and ME record it
    WinCom,   // a folder holding WIN.COM, and no MSDOS.SYS of Windows 95: Windows 3.x
};

// One FAT file system of a candidate.
struct FatVolumeLook {
    int partition = 0;          // its number in the partition table; 0 for a bare volume or a folder
    char letter = 'C';          // the letter DOS gives it when the candidate's drive volume is C:; 0 for none
    bool bootable = true;       // it can be drive C:: a primary partition, a bare volume, a folder
    bool boot = false;          // it is the partition the PC starts from (bootPartition)
    WindowsSystem system = WindowsSystem::None;  // what starts from it as drive C:
    // The Windows folder in the letters DOS gives the disk with this volume as
    // C: ("C:\WINDOWS", "D:\WINDOWS"), "" when none was found.
    std::string windowsFolder;
    WindowsClue clue = WindowsClue::None;
    // With this volume as C:, the partition that holds each letter the
    // Windows folder needs besides C: (its own letter; nothing when it is C:).
    std::vector<fs::DriveLetter> otherLetters;
    std::array<bool, 3> screens{};  // logo.sys in the root, logow.sys and logos.sys in the Windows folder
    // Windows 95, 98 or ME: MSDOS.SYS turns the start-up screen off (Logo=0).
    bool startupScreenOff = false;
    WindowsVersion version;     // Windows 95, 98 or ME: which one
    std::string problem;        // why it could not be read; "" when it could

    // Why Vistrel installs no screens on it as C:, or "" when it does.
    std::string notForScreens() const;
};

// Where a candidate was found: a machine's settings, the home folder, the mounts.
struct Origin {
    std::string what;                // "86Box machine win95", "home folder", "mounted FAT file system"
    std::filesystem::path settings;  // the settings file that names it; empty for the others
    bool operator==(const Origin&) const = default;
};

struct Candidate {
    std::filesystem::path path;        // the image file or the folder
    DiskKind kind = DiskKind::Unknown;
    std::uint64_t size = 0;            // of the disk in bytes (a qcow2 image's virtual size), else of the file; 0 for a folder
    std::uint64_t fileSize = 0;        // of the file in bytes; 0 for a folder
    std::vector<Origin> foundBy;
    std::vector<FatVolumeLook> volumes;
    std::string problem;               // why it cannot be a drive ("" when it can): missing, unreadable, a kind not reached

    // An image of a kind whose inside the image drive does not reach (yet).
    bool notLookedInto() const;
    // Windows 95, 98 or ME found on one of its volumes, and nothing against its use.
    bool likelyWindows95() const;
    // The volume Windows 95, 98 or ME starts from, the boot partition first;
    // nullptr when none does.
    const FatVolumeLook* windowsVolume() const;
    // The volume that would be drive C:: the one Windows starts from, else
    // the boot partition, else the first that can be read; nullptr when none.
    const FatVolumeLook* driveVolume() const;
};

// A disk image that a virtual machine's or an emulator's settings name.
struct NamedDisk {
    std::filesystem::path path;
    Origin origin;
    bool operator==(const NamedDisk&) const = default;
};

}  // namespace vistrel::finder
