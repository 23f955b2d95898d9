#pragma once
// A disk's kind read from its own bytes: the magic numbers each format
// starts (or, for a VHD, ends) with. A file with none of them is raw.

#include <cstdint>
#include <filesystem>

#include "finder/Candidate.h"
#include "platform/fs/Result.h"

namespace vistrel::finder {

struct DiskFile {
    DiskKind kind = DiskKind::Raw;
    std::uint64_t size = 0;  // 0 for a folder
};

// The kind of the folder or image file at path, or why it cannot be read.
fs::Result<DiskFile> readDiskKind(const std::filesystem::path& path);

}  // namespace vistrel::finder
