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

    std::vector<std::string> matches(const Place& folder, std::string_view pattern, Filter filter, std::size_t limit,
                                     bool dotEntries) const override;
    Result<std::filesystem::path> resolve(const Place& place, bool lastMayBeMissing) const override;
    Result<std::filesystem::path> hostPath(const Place& place) const override { return resolve(place, true); }

    Result<std::vector<FolderEntry>> listFolder(const Place& folder, Filter filter) const override;
    Result<SubFolders> listSubFolders(const Place& folder, std::string_view marker) const override;
    // Stamps from stat (the entry a link leads to), none on FAT: its times
    // are too coarse and its change time is a creation time.
    Result<SubFolders> stampedSubFolders(const Place& folder, std::string_view marker) const override;
    bool stampsUnchanged(const Place& folder, const std::vector<SeenEntry>& seen) const override;

    Result<Attributes> attributes(const Place& place) const override;
    Status setAttributes(const Place& place, const Attributes& attributes) override;

    Result<Source> source(const Place& place) const override;
    // Also refuses a folder that cannot take the temporary copy (a read-only
    // file system, a folder without write permission).
    Status canReplace(const Place& target, bool readOnlyRefuses) const override;
    Status replace(const Place& target, const Source& source, bool keepAttributes) override;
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

private:
    Result<SubFolders> subFolders(const Place& folder, std::string_view marker, bool stamped) const;

    DosAttributeCalls calls_;
};

}  // namespace vistrel::fs
