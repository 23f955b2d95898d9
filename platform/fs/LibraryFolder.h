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

// The sample sets shipped with the running program: share/vistrel/samples
// beside its bin folder, or samples beside it in a build tree; empty when
// there are none.
std::filesystem::path shippedSampleSets();

// The same folder, made with its parents when it is missing, holding a copy
// of every entry of samples (none when samples is empty). It appears whole
// or not at all: a copy that fails leaves no library behind, so the next
// start tries again.
Result<std::filesystem::path> makeDefaultLibrary(const Environment& env,
                                                 const std::filesystem::path& samples = shippedSampleSets());

}  // namespace vistrel::fs
