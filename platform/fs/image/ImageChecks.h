#pragma once
// What the image drive asks, before the first change of a run, of the tools
// that know the image's format (QEMU's, platform/fs/image/view): another image
// beside it that builds on it, damage to the format's own tables, and its
// FAT volume as a file of its own for fsck.fat, which reads a volume from
// the start of a file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/fs/Result.h"
#include "platform/fs/image/RawView.h"

namespace vistrel::fs {

class ImageChecks {
public:
    virtual ~ImageChecks() = default;
    // An image in the same folder whose backing file this one is; nullopt
    // when there is none.
    virtual std::optional<std::filesystem::path> builtOnBy() = 0;
    // What is wrong with the image's own tables, "" when nothing is or its
    // format has none to check (a raw disk).
    virtual Result<std::string> formatDamage() = 0;
    // A view whose file holds the bytes of the disk from offset, size long,
    // read-only, for as long as the view lives; an error where there can be
    // none (the drive copies the bytes instead).
    virtual Result<std::unique_ptr<RawView>> window(std::uint64_t offset, std::uint64_t size) = 0;
};

}  // namespace vistrel::fs
