#pragma once
// The library is the working directory, seen through the mounts as a Windows
// path. A folder that no mapped drive holds has no such path, so nothing in
// it could be found or written: the program says so and does not start.

#include <filesystem>

#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

// True when the working directory has a Windows path; otherwise tells the
// user which folder and which drives.ini, and returns false.
bool libraryIsReachable(const fs::FileSystem& fs, DialogService& dialogs, const std::filesystem::path& drivesIni);

// Makes the library folder that the command line chose (a folder it named,
// or Vistrel's own library, made on first use) the working directory. False,
// with the user told why, when there is no such folder or it cannot be entered.
bool enterLibrary(const fs::Result<std::filesystem::path>& folder, DialogService& dialogs);

// True when every mapped drive can be used; otherwise names the disk image
// that cannot (and what it is) and which drives.ini maps it, and returns
// false: the start then offers the Windows Drive window.
bool drivesAreUsable(const fs::FileSystem& fs, DialogService& dialogs, const std::filesystem::path& drivesIni);

}  // namespace vistrel
