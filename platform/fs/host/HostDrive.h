#pragma once
// A drive that is a folder of the host: names looked up as Windows sees them,
// read-only from the write bits, hidden, system and archive in user.DOSATTRIB
// or, on a FAT file system (vfat, msdos), in the FAT entry itself.

#include "platform/fs/host/DosAttributeCalls.h"
#include "platform/fs/Drive.h"

#include <utility>

namespace vistrel::fs {

class HostDrive : public Drive {
public:
    explicit HostDrive(DosAttributeCalls calls = {}) : calls_(std::move(calls)) {}

    Status list(const Place& folder, std::string_view pattern, std::optional<Filter> filter,
                const std::function<bool(const FolderEntry&)>& visit) override;
    Result<Found> stat(const Place& place, bool lastMayBeMissing) override;
    Result<Source> read(const Place& place) override;
    // WriteMode::Create writes the file in place, unsynced: an import makes
    // many in a row and flushes once.
    Status replace(const Place& target, const Source& source, WriteMode mode) override;
    Status remove(const Place& place) override;
    Status makeFolder(const Place& place) override;
    Status rename(const Place& from, const Place& to) override;
    Status setAttributes(const Place& place, const Attributes& attributes) override;
    Status flush(const Place& place) override;

    // In one pass over the folder, reading the attributes of folders and of
    // files named like marker only. Stamps from stat (the entry a link leads
    // to), none on FAT: its times are too coarse and its change time is a
    // creation time.
    std::optional<Result<SubFolders>> subFolders(const Place& folder, std::string_view marker, bool stamped) override;
    bool stampsUnchanged(const Place& folder, const std::vector<SeenEntry>& seen) override;

private:
    Result<std::filesystem::path> resolve(const Place& place, bool lastMayBeMissing) const;
    Status create(const Place& place, const Source& source);

    DosAttributeCalls calls_;
};

}  // namespace vistrel::fs
