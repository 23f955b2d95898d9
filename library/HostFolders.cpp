#include "library/HostFolders.h"

#include <string_view>

#include "platform/fs/WinPath.h"

namespace vistrel {

bool onHostFoldersAlone(const fs::FileSystem& fs, const std::string& folder) {
    // A path on a disk image has no host path.
    if (!fs.hostPath(folder)) return false;
    for (const fs::Mount& mount : fs.mounts().mounts)
        if (mount.image && mount.prefix.size() >= folder.size() &&
            fs::sameName(std::string_view(mount.prefix).substr(0, folder.size()), folder))
            return false;
    return true;
}

}  // namespace vistrel
