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
    MsDosSys, // MSDOS.SYS names it ([Paths] WinDir=), as Windows 95 records it
    WinCom,   // a folder holding WIN.COM
};

// One FAT file system of a candidate.
struct FatVolumeLook {
    int partition = 0;          // its number in the partition table; 0 for a bare volume or a folder
    std::string windowsFolder;  // "C:\WINDOWS" with the volume as C:, "" when none was found
    WindowsClue clue = WindowsClue::None;
    std::array<bool, 3> screens{};  // logo.sys in the root, logow.sys and logos.sys in the Windows folder
    std::string problem;        // why it could not be read; "" when it could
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
    std::uint64_t size = 0;            // of the file in bytes; 0 for a folder
    std::vector<Origin> foundBy;
    std::vector<FatVolumeLook> volumes;
    std::string problem;               // why it cannot be a drive ("" when it can): missing, unreadable, a kind not reached

    // An image of a kind whose inside the image drive does not reach (yet).
    bool notLookedInto() const;
    // Windows found on one of its volumes as Windows 95 records it.
    bool likelyWindows95() const;
    // The volume holding Windows, the most certain first; nullptr when none does.
    const FatVolumeLook* windowsVolume() const;
};

// A disk image that a virtual machine's or an emulator's settings name.
struct NamedDisk {
    std::filesystem::path path;
    Origin origin;
    bool operator==(const NamedDisk&) const = default;
};

}  // namespace vistrel::finder
