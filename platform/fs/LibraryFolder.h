#pragma once
// Vistrel's own library, which a start from the desktop's menu opens: the
// folder that drives.ini names,
//
//   [Library]
//   Folder=/home/me/screens
//
// else dataHome/vistrel/library. A relative folder is taken from the folder
// that holds drives.ini, as mounts are.

#include <filesystem>

#include "platform/fs/Mounts.h"
#include "platform/fs/Result.h"

namespace vistrel::fs {

std::filesystem::path defaultLibraryFolder(const Environment& env);

// The same folder, made with its parents when it is missing.
Result<std::filesystem::path> makeDefaultLibrary(const Environment& env);

}  // namespace vistrel::fs
