#pragma once
// The desktop's trash, kept as freedesktop.org's trash standard 1.0 lays it out,
// so that a file manager lists what Vistrel deleted and can put it back. An
// entry is files/NAME beside info/NAME.trashinfo, which says where it was
// (Path, absolute, percent-encoded) and when (DeletionDate). What lies on the
// file system of the home trash ($XDG_DATA_HOME/Trash) goes there; anything
// else goes to the top folder of its own file system: $topdir/.Trash/$uid
// when $topdir/.Trash is a folder with the sticky bit and no link, else
// $topdir/.Trash-$uid. Nothing is copied between file systems, and no link
// is followed: a link is kept as the link, and a trash folder that is a link
// or is not ours is not used.

#include <filesystem>
#include <functional>

#include "platform/fs/Result.h"

namespace vistrel {

class Trash {
public:
    // dataHome: $XDG_DATA_HOME, the home trash's folder.
    explicit Trash(std::filesystem::path dataHome) : dataHome_(std::move(dataHome)) {}

    // Runs deletion, which deletes some or all of what the host folder holds
    // (down to `depth` levels of sub-folders), with the trash keeping what
    // it deletes. Before it, every file there is held in a new entry of the
    // trash by a hard link (the same file, never a copy); after it, whatever
    // is still in place is taken out of the entry again, and an entry that
    // keeps nothing goes. So the entry holds exactly what left, under the
    // folder's name. deletion runs once, whatever the trash does: where no
    // trash can hold the folder (none can be made, the file system has no
    // hard links, the folder is a link), it runs alone, and the result says why.
    fs::Status deleteKeepingInTrash(const std::filesystem::path& folder, int depth,
                                    const std::function<void()>& deletion) const;

private:
    std::filesystem::path dataHome_;
};

}  // namespace vistrel
