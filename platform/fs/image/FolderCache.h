#pragma once
// An image drive's cache of the folders it has read: their entries
// (ImageTree), the image file's stamp they were read at, and whether they
// can be trusted at the next turn without reading them again. A folder is
// read when it is first looked at; the tree is read afresh when the image
// changed behind our back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/FileStamp.h"
#include "platform/fs/image/ImageHold.h"
#include "platform/fs/image/ImageListing.h"
#include "platform/fs/image/ImageTree.h"

namespace vistrel::fs {

class FolderCache {
public:
    explicit FolderCache(ImageHold& hold) : hold_(hold) {}

    // At the start of a turn: the tree read afresh unless it is known to be
    // as the image is now.
    Status refresh(const Place& place);
    // Reads the tree afresh under the present turn: the root, and again each
    // folder that was listed before and is still there.
    Status readAgain(const Place& place);
    // After a step failed half-way: what the image holds now, read again,
    // or an empty tree for the rest of the turn when it cannot be read.
    void reread(const Place& place);
    // After a change of our own, which the tree was updated to match: the
    // image file's stamp as the change left it.
    void noteOwnChange();
    // The turn ended (ImageDisk::Sharer::turnEnded); held: a run of changes
    // still holds the image.
    void turnEnded(const FileStamp& before, const FileStamp& after, bool known, bool held);

    // place as stored, each folder on the way read when it was not yet; a
    // missing last name keeps the spelling given when lastMayBeMissing.
    Result<std::filesystem::path> resolve(const Place& place, bool lastMayBeMissing);
    Result<const ImageTree::Node*> existing(const Place& place);
    // The folder at place, its entries read.
    Result<const ImageTree::Node*> existingFolder(const Place& place);
    // folder, its entries read when they were not yet.
    Status listed(const Place& place, const ImageTree::Node& folder);

    bool has() const { return tree_.has_value(); }
    // Only under a turn that has refreshed it.
    ImageTree& tree() { return *tree_; }

    // What a read ahead lists: the root, and the Windows folder when the
    // root holds one (the screens lie in those two).
    struct Ahead {
        std::vector<ListedFolder> folders;  // empty when not read
        bool unchanged = false;             // the image is as the tree has it: nothing was read
        bool trusted = false;
    };
    // The stamp of a tree that a read ahead may keep without listing again.
    std::optional<FileStamp> known() const;
    // Lists the disk open as fd, locked with the image file as stamp says;
    // reads nothing of the cache, so it may run on another thread.
    Ahead readAhead(int fd, const FileStamp& stamp, std::optional<FileStamp> known, bool forChanges) const;
    // Takes what a read ahead listed at stamp.
    void take(Ahead ahead, const FileStamp& stamp);

private:
    // The listing of folders (paths as stored) on the disk at fd.
    Result<std::vector<ListedFolder>> readFolders(const Place& place, int fd,
                                                  const std::vector<std::string>& folders) const;
    // Reads folders (known to the tree) into it under the present turn.
    Status listFolders(const Place& place, const std::vector<std::string>& folders);

    ImageHold& hold_;
    std::optional<ImageTree> tree_;
    FileStamp stamp_;  // the image file as last seen: a change by anyone else means reading again
    // The tree may be used at the next turn without listing again: no change
    // could have left the image's stamp as it was (its time was older than
    // the clock's step when our last turn ended).
    bool trusted_ = false;
};

}  // namespace vistrel::fs
