/*
 * Asks the file system whether a path is a folder and whether a key names a group.
 */
#include "library/commands/Keys.h"

#include "library/SetFolders.h"

namespace vistrel {

bool isFolderAt(const fs::FileSystem& fs, const std::string& path) {
    auto attributes = fs.attributes(folderPath(path));
    return attributes && attributes->folder;
}

bool isGroupKey(const fs::FileSystem& fs, const std::string& libraryRoot, const std::string& key) {
    // The key brings its own closing backslash, so "group.txt" can be appended directly;
    // isFolderKey rejects keys without one before any lookup.
    const std::string folder = libraryRoot + key;
    return isFolderKey(key) && isFolderAt(fs, folder) && fs.exists(folder + "group.txt", fs::Filter::Normal);
}

}  // namespace vistrel
