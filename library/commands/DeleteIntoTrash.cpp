#include "library/commands/DeleteIntoTrash.h"

#include "library/SetFolders.h"

namespace vistrel {

void deleteIntoTrash(const fs::FileSystem& fs, const Trash* trash, const std::string& folder, int depth,
                     const std::function<void()>& deletion) {
    if (trash) {
        if (auto host = fs.hostPath(folderPath(folder))) {
            // Where no trash can hold the folder, its files are deleted as
            // they always were: the deletion has run either way.
            (void)trash->deleteKeepingInTrash(*host, depth, deletion);
            return;
        }
    }
    deletion();
}

}  // namespace vistrel
