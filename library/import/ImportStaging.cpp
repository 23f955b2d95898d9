#include "library/import/ImportStaging.h"

#include "platform/process/Owner.h"

namespace vistrel::import {

namespace {

// A folder with the files and folders in it, one level of folders deep (an
// import's folder holds one numbered folder per set).
void removeWithSets(fs::FileSystem& fs, const std::string& folder) {
    if (auto sets = fs.listFolder(folder, fs::Filter::Folders)) {
        for (const fs::FolderEntry& set : *sets) {
            if (!set.folder || set.name == "." || set.name == "..") continue;
            // What an import cut short left is cleared as far as it goes; the rest waits for the next.
            (void)fs.removeFiles(folder + "\\" + set.name + "\\*.*");
            (void)fs.removeFolder(folder + "\\" + set.name);
        }
    }
    (void)fs.removeFiles(folder + "\\*.*");
    (void)fs.removeFolder(folder);
}

}  // namespace

ImportStaging::ImportStaging(fs::FileSystem& fs, const std::string& libraryRoot)
    : fs_(fs), shared_(libraryRoot + ".vistrel-import") {}

fs::Result<std::string> ImportStaging::folder() {
    if (!own_.empty()) return own_;
    const std::string own = shared_ + "\\" + process::ownerTag();
    // Another import may remove the shared folder between the two steps, when it was empty: once more then.
    fs::Status made;
    for (int tries = 0; tries < 3; ++tries) {
        if (auto shared = fs_.makeFolder(shared_); !shared && shared.error().code != fs::ErrorCode::Exists) return shared.error();
        if (tries == 0) clearEnded();
        made = fs_.makeFolder(own);
        if (made || made.error().code != fs::ErrorCode::NotFound) break;
    }
    if (!made) return made.error();
    own_ = own;
    return own_;
}

fs::Status ImportStaging::close() {
    if (own_.empty()) return {};
    const fs::Status removed = fs_.removeFolder(own_);
    own_.clear();
    // Still in use by another import, or not empty for a reason of its own: it stays.
    (void)fs_.removeFolder(shared_);
    return removed;
}

void ImportStaging::clearEnded() {
    auto owners = fs_.listFolder(shared_, fs::Filter::Folders);
    if (!owners) return;
    for (const fs::FolderEntry& owner : *owners)
        if (owner.folder && process::ownerGone(owner.name) == true) removeWithSets(fs_, shared_ + "\\" + owner.name);
}

}  // namespace vistrel::import
