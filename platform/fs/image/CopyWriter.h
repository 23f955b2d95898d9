#pragma once
// How an image drive writes files. FAT cannot replace a file in one step, so
// a new copy is made whole under a temporary name in the same folder first
// (several of them in one mtools run), flushed to the image's disk, and then
// takes the old one's place. Before the first change of a turn the image and
// its volume are checked, and what a run cut short left is completed or
// cleared, the volume repaired first where it needs it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/Drive.h"
#include "platform/fs/image/FolderCache.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/ImageHold.h"
#include "platform/fs/image/VolumeCheck.h"

namespace vistrel::fs {

class CopyWriter {
public:
    CopyWriter(ImageHold& hold, FolderCache& folders) : hold_(hold), folders_(folders) {}

    // Once in each turn for changes, before its first change and while
    // nothing is written: refused when another image builds on this one or
    // the image or its volume is damaged (unless known sound:
    // ImageDisk::knownSound); then what copies cut short left in the folders
    // on the way to place and others is completed or cleared.
    Status prepare(const Place& place, const std::vector<Place>& others);
    // The turn is over: the next one is prepared again.
    void turnEnded() { prepared_ = false; }

    // Under a prepared turn: target replaced by source, keeping the old
    // file's hidden and system bits when keepAttributes.
    Status replace(const Place& target, const Source& source, bool keepAttributes);
    // A new file at place, refused where anything has the name.
    Status create(const Place& place, const Source& source);
    // Each replacement as replace() makes it (none of them WriteMode::Create),
    // their copies made in one mtools run where they can be; before is
    // asked once those copies are on the disk, before the first takes its
    // place (or before the first replace, one at a time).
    std::vector<Status> replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure,
                                   const BeforeReplacing& before);

    // What the writer did on its own that the user should know of (a repair), each once.
    std::vector<std::string> takeNotices();

private:
    Status vet(const Place& place, const std::vector<Place>& others);
    // fsck.fat -n's verdict on the volume.
    Result<VolumeVerdict> checkVolumeNow(const Place& place);
    // The temporary copies of runs that have ended, in the folders on the way
    // to place and others (read on the way): the path of each, and what its name says.
    std::vector<std::pair<std::string, TemporaryCopy>> endedCopies(const Place& place, const std::vector<Place>& others);
    // Completes or clears what copies cut short left in the folders read,
    // after the volume is checked. A volume that a copy cut short left is
    // repaired here rather than refused by vet.
    Status clearLeftovers(const Place& place, const std::vector<Place>& others);

    // A replacement checked and ready to copy: the folder and name as stored,
    // the old file's attributes, and what mcopy reads.
    struct Staged {
        std::string folderPath, name;
        std::string hostFile;  // a host file mcopy reads; empty for content in memory
        const std::string* bytes = nullptr;
        std::uint64_t size = 0;
        Attributes before;
        std::optional<Error> refusal;  // in a batch: why this one was refused
        std::string temp;              // the copy's name until it is whole
    };
    Result<Staged> stage(const Place& place, const Source& source);
    // The whole copy at staged.temp takes the old file's place.
    Status putInPlace(const Place& place, const Staged& staged, bool keepAttributes);
    // The new copies are on the image's disk before any old file makes way
    // for them, so that a power cut cannot take both; a failed flush stops
    // the replace there.
    Status flushCopies(const Place& place);

    ImageHold& hold_;
    FolderCache& folders_;
    bool prepared_ = false;         // the turn's first change was prepared for
    bool volumeUnchecked_ = false;  // its check failed once: leftovers stay
    std::vector<std::string> notices_;
};

}  // namespace vistrel::fs
