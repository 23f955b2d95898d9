#pragma once
// A drive that is a FAT partition inside a virtual machine's disk image,
// reached through mtools without root and without a loop mount. Names,
// folders and attributes are read in one go and kept while the image file is
// unchanged; every change is a few mtools commands, made only while no other
// program has the image in use. Replacing files is in ImageReplace.cpp.

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <future>
#include <memory>
#include <optional>

#include "platform/fs/image/DiskImage.h"
#include "platform/fs/Drive.h"
#include "platform/fs/image/ImageTree.h"
#include "platform/fs/image/Mtools.h"

namespace vistrel::fs {

class MemoryFile;

class ImageDrive : public Drive {
public:
    ImageDrive(std::filesystem::path image, int partition);

    std::vector<std::string> matches(const Place& folder, std::string_view pattern, Filter filter, std::size_t limit,
                                     bool dotEntries) const override;
    Result<std::filesystem::path> resolve(const Place& place, bool lastMayBeMissing) const override;
    Result<std::filesystem::path> hostPath(const Place& place) const override;

    Result<std::vector<FolderEntry>> listFolder(const Place& folder, Filter filter) const override;
    Result<SubFolders> listSubFolders(const Place& folder, std::string_view marker) const override;

    Result<Attributes> attributes(const Place& place) const override;
    Status setAttributes(const Place& place, const Attributes& attributes) override;

    Result<Source> source(const Place& place) const override;
    Status replace(const Place& target, const Source& source, bool keepAttributes) override;
    std::vector<Status> replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure) override;
    Result<std::string> readFile(const Place& place) const override;
    Status createEmpty(const Place& place) override;
    Status remove(const Place& place) override;
    Status removeFiles(const Place& folder, std::string_view pattern, const std::string& folderText) override;
    Status makeFolder(const Place& place) override;
    Status removeFolder(const Place& place) override;
    Status rename(const Place& from, const Place& to) override;
    Status createFile(const Place& place, const std::string& content) override;
    Status flush(const Place& place) override;
    Status enter(const Place& place) override;
    Status usable() const override;
    void readAhead() const override;

private:
    // The image's file as last seen: a change by anyone else means reading again.
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        bool operator==(const Stamp& o) const {
            return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };

    static Stamp stampOf(const struct stat& st);
    // Every entry of the image with its attributes, as mtools lists them now.
    ToolRun readListing() const;
    struct Listing {
        Stamp stamp;  // the image's file as it was before the listing started
        ToolRun run;
        std::optional<std::chrono::steady_clock::time_point> foundFree;  // no writer among the users then
    };
    // What readAhead read, into the tree (if the image is as it was then)
    // and into foundFree_, once it is over.
    void takeAhead(const Stamp& now) const;

    Result<FatVolume> volume(const Place& place) const;
    // The tree as the image holds it now, read again when the file changed.
    Result<const ImageTree*> tree(const Place& place) const;
    // An mtools command on this volume: program, "-i", "image@@offset", rest.
    std::vector<std::string> command(const char* program, std::vector<std::string> rest) const;
    // Refuses a change while another program has the image in use.
    Status writable(const Place& place) const;
    // After a change of our own: the tree was updated to match it.
    void noteOwnChange() const;
    // The stored node of place, or the error of a missing one.
    Result<const ImageTree::Node*> existing(const Place& place) const;
    // Completes or clears what a copy cut short left in folder.
    Status recover(const Place& place, const ImageTree::Node& folder);
    Status recoverFolder(const Place& place, const std::string& folderPath);

    // A replacement checked and ready to copy: the folder and name as stored,
    // the old file's attributes, and the host path mcopy reads.
    struct Staged {
        std::string folderPath, name, from;
        std::uint64_t size = 0;
        Attributes before;
        std::shared_ptr<MemoryFile> memory;  // content in memory, reached through from
        std::optional<Error> refusal;        // in a batch: why this one was refused
        std::string temp() const;            // the copy's name until it is whole
    };
    Result<Staged> stage(const Place& place, const Source& source) const;
    // The whole copy at staged.temp() takes the old file's place.
    Status putInPlace(const Place& place, const Staged& staged, bool keepAttributes);
    // Takes the entry at path (as stored) off the image with program (mdel,
    // mrd) once the image is free, and out of the tree.
    Status erase(const Place& place, const char* program, std::string path);

    std::filesystem::path image_;
    int partition_;
    mutable std::optional<Result<FatVolume>> volume_;
    mutable std::optional<ImageTree> tree_;
    mutable Stamp stamp_;
    mutable std::future<Listing> listingAhead_;  // a listing started by readAhead
    // When the user's processes were last found to hold no writer.
    static constexpr std::chrono::seconds kWritersLookedAtFor{1};
    mutable std::optional<std::chrono::steady_clock::time_point> foundFree_;
};

}  // namespace vistrel::fs
