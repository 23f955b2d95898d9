#pragma once
// A library command's deletion with the desktop's trash keeping what it
// deletes, so that a set or group deleted by a slip can be put back from the
// file manager (see platform/shell/Trash.h). What leaves the library is what
// the deletion alone would delete, whatever the trash does.

#include <functional>
#include <string>

#include "platform/fs/FileSystem.h"
#include "platform/shell/Trash.h"

namespace vistrel {

// Runs deletion, which deletes some or all of what the library folder (a
// Windows path) holds, down to depth levels of sub-folders. With no trash
// (nullptr), or for a folder on no host path, or one no trash can hold, it
// runs alone.
void deleteIntoTrash(const fs::FileSystem& fs, const Trash* trash, const std::string& folder, int depth,
                     const std::function<void()>& deletion);

}  // namespace vistrel
