#pragma once
// Which Windows path prefix lives in which host folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel::fs {

struct Mount {
    std::string prefix;          // normalised: "C:\" or "C:\WINDOWS\Start Menu\Programs\StartUp"
    std::filesystem::path host;  // the host folder it maps to, or the disk image of an image mount
    bool image = false;          // "image:/path/disk.img[#N]": a FAT partition inside host ("#" at the end: none)
    int partition = 0;           // N of "#N"; 0 for the boot partition or a bare volume

    bool hostFolder() const { return !image; }
    // Where places on the drive start: the host folder, or the root inside the image.
    std::filesystem::path root() const { return image ? std::filesystem::path("/") : host; }
};

struct MountTable {
    std::vector<Mount> mounts;                   // longest prefix wins
    std::string windowsDirectory = "C:\\WINDOWS";  // [Windows] Directory
    // Where the drives on disk images remember Vistrel's checked writes
    // between runs (CheckedWrites.h); empty: nowhere, so every run checks.
    std::filesystem::path checkedWrites{};
};

// Where the programs look for their own files; taken from XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_STATE_HOME (falling back to ~/.config, ~/.local/share
// and ~/.local/state) and nothing else.
struct Environment {
    std::filesystem::path configHome;
    std::filesystem::path dataHome;
    std::filesystem::path stateHome;  // what the programs remember between runs
    static Environment fromProcess();
};

// The mounts of configHome/vistrel/drives.ini ([Mounts] prefix=host folder,
// [Windows] Directory=...) plus the defaults for what it leaves out:
// C:\ -> dataHome/vistrel/drive_c, Z:\ -> /, the Startup folder
// (Directory + "\Start Menu\Programs\StartUp") -> configHome/vistrel/startup.
MountTable loadMounts(const Environment& env);

// A [Mounts] value of the form "image:/path/disk.img[#N]": the image and the
// partition number (0 for none); nullopt for a folder's value.
std::optional<std::pair<std::filesystem::path, int>> imageMountValue(std::string_view value);

// The Windows Startup folder of a table: its Directory + "\Start Menu\Programs\StartUp".
std::string startupFolder(const MountTable& table);

}  // namespace vistrel::fs
