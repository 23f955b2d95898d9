#pragma once
// One thing given to an import, read in two passes so that nothing is
// written before the whole of it is known and bounded: first its listing,
// then the bytes of the entries that are screens. An archive is read with
// libarchive (ZIP, 7-Zip, RAR, LHA, CAB, tar with any compression, ISO
// images, ...); a folder is walked without following links; any other file
// is one picture.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/import/PackEntries.h"

namespace vistrel::import {

enum class PackKind { Archive, Folder, Picture };

struct PackListing {
    std::vector<PackEntry> entries;
    // Why the whole pack is refused (too many entries, too large, not
    // readable): nothing of it is imported. "" when it may be.
    std::string refusal;
    // Where a damaged pack stopped being readable: the entries before it
    // are listed and may be imported. "" when it was read to its end.
    std::string stopped;
};

// The bytes of one wanted entry, or why they could not be had.
struct EntryBytes {
    std::size_t index = 0;  // into the listing
    std::string bytes;
    std::string error;  // "" when bytes are whole
};

// Where a damaged pack stopped being readable while its entries were read.
struct ReadStop {
    static constexpr std::size_t kNone = std::size_t(-1);
    std::string where;  // "inside Sun/LOGO.SYS: why"; "" when every wanted entry was reached
    // The wanted entry the damage lies in, which is not handed on: where
    // names it. kNone when the damage lies between entries.
    std::size_t inside = kNone;
};

class PackSource {
public:
    virtual ~PackSource() = default;
    virtual PackKind kind() const = 0;
    virtual PackListing list(const ImportLimits& limits) = 0;
    // Hands each wanted entry (indices in listing order) to take, which
    // returns false to stop, until the pack stops being readable.
    virtual ReadStop read(const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                          const std::function<bool(EntryBytes)>& take) = 0;
};

// The source for path: a folder, an archive libarchive can read, or else a picture.
std::unique_ptr<PackSource> openPack(const std::filesystem::path& path);

// A name from an archive as readable text: UTF-8 as it is, any other bytes
// read as the DOS code page 437 that old ZIP files use.
std::string readableName(const std::string& raw);

}  // namespace vistrel::import
