#pragma once
// What a screen pack holds, as its listing tells before anything is read:
// one entry per name, with the name as the pack spells it ('/' or '\'
// between folders, in UTF-8 once read) and what kind of thing it is.

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::import {

enum class EntryKind {
    File,
    Folder,
    Link,   // a symbolic or hard link: never followed
    Other,  // a device, a pipe, anything that is no plain file
};

struct PackEntry {
    std::string name;
    EntryKind kind = EntryKind::File;
    std::uint64_t size = 0;  // as the listing claims; what is read is bounded again
    bool sizeKnown = true;
    bool encrypted = false;
    // Why the name cannot be used as read ("a name that is not valid
    // UTF-8, ..."), with name holding its bytes as far as they are known;
    // "" for a name as the pack means it.
    std::string nameProblem;
};

// The bounds every pack is read within, so that no pack can fill the disk or
// the memory: an entry larger than any picture Vistrel reads is skipped, a
// pack of more entries than this, or whose entries add up to more, is refused.
struct ImportLimits {
    std::uint64_t entryBytes = 64ull << 20;
    std::size_t entries = 5000;
    std::uint64_t totalBytes = 1ull << 30;
};

// A bound as the reports name it: "64 MB".
inline std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace vistrel::import
