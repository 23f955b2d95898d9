#pragma once
// Whether drive C: is one whose screens Windows shows: Windows 95, 98 or ME
// starts from it and reads its waiting and shut-off screens from the Windows
// folder Vistrel installs them into. It reads the drive as `vistrel drive --find` and
// `vistrel drive` do (finder/WindowsSystem), so a disk is named
// for what it is everywhere. Reads only.

#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/WindowsSystem.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// Why drive C: of fs, with values.WinDir as its Windows folder, is no drive
// for screens, in words that complete "nothing was installed: ...": it holds
// DOS alone or Windows 3.x, its MSDOS.SYS names another Windows folder than
// values.WinDir, or that folder is not there. nullopt for a Windows 95, 98
// or ME drive, and for a drive without any system files whose Windows
// folder is there (a folder standing in for one, as Vistrel's own C: does).
std::optional<std::string> notAScreenDrive(const fs::FileSystem& fs, const ProgramValues& values);

// What starts from drive C: of fs, its paths in DOS's letters (C: as
// values.BootRoot names it): the system, the Windows folder MSDOS.SYS
// names, the version and the start-up screen's switch.
BootDriveLook lookAtDriveC(const fs::FileSystem& fs, const ProgramValues& values,
                                   VersionLook versionLook = VersionLook::WithFiles);

// Where drive C:'s MSDOS.SYS is, in the boot root's spelling: "c:\MSDOS.SYS".
std::string msdosSysPath(const ProgramValues& values);

}  // namespace vistrel
