#pragma once
// What a boot drive starts, told from the files DOS and Windows keep in its
// root: Windows 95, 98 or ME (MSDOS.SYS is their text of settings, naming the
// Windows folder), Windows 3.x (a folder holding WIN.COM, and MSDOS.SYS, if
// any, DOS's own kernel), DOS alone, or nothing that starts. Only the first
// shows the start-up and shut-down screens. Read through the file-system
// layer, so every kind of drive is looked at the same way; reads only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "library/WindowsVersion.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

enum class WindowsSystem {
    None,       // no system files: a data disk, or a folder made to stand in for one
    Dos,        // DOS without Windows
    Windows3,   // Windows 3.x on DOS
    Windows9x,  // Windows 95, 98 or ME
};

// Where fs reaches a path of the disk as DOS names it when the boot drive
// is C:, or nullopt when fs does not reach it (a letter it has no drive
// for). The identity when fs maps the letters as DOS does.
using DosPathOnDrive = std::function<std::optional<std::string>(const std::string& dosPath)>;

struct BootDriveLook {
    WindowsSystem system = WindowsSystem::None;
    // Windows 9x: the Windows folder as MSDOS.SYS names it ([Paths] WinDir),
    // in DOS's letters ("D:\WINDOWS"); Windows 3.x: the folder holding
    // WIN.COM. Always a folder that is there.
    std::string windowsFolder;
    // Windows 9x: the folder MSDOS.SYS names, there or not ("" when it names none).
    std::string namedFolder;
    // Windows 9x: MSDOS.SYS turns the start-up screen off ([Options] Logo=0),
    // so that Windows shows no logo.sys.
    bool startupScreenOff = false;
    // Windows 9x: which one, from WinVer= of MSDOS.SYS, else (when asked
    // for) from its Windows folder.
    WindowsVersion version;
};

// How much of the version to look for: WinVer= alone, which costs nothing
// more than MSDOS.SYS, or the Windows folder's too where MSDOS.SYS has none.
enum class VersionLook { WinVerOnly, WithFiles };

// What the boot drive C: of fs starts.
BootDriveLook lookAtBootDrive(const fs::FileSystem& fs, const DosPathOnDrive& onDrive = {},
                              VersionLook versionLook = VersionLook::WithFiles);

// "Windows 95, 98 or ME", "Windows 3.x", "DOS without Windows", "no system".
std::string_view systemName(WindowsSystem system);

}  // namespace vistrel
