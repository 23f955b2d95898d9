#pragma once
// Whether work on a folder of the library may run on several threads at
// once: a host folder's drive answers every thread, a disk image's drive
// serves one thread at a time.

#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// Whether folder (a Windows path ending in a backslash) and every folder that
// a mount maps inside it lie on host folders.
bool onHostFoldersAlone(const fs::FileSystem& fs, const std::string& folder);

}  // namespace vistrel
