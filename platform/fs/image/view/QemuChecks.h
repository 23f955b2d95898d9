#pragma once
// The checks of a disk image that QEMU's tools and the images' headers make
// (ImageChecks): which image in the same folder builds on it, what
// qemu-img check finds wrong with a qcow2's (or VDI's, VHDX's, ...) own
// tables, and its FAT volume exported alone, read-only, through
// qemu-storage-daemon, so that fsck.fat reads only what it needs of it.

#include <filesystem>
#include <optional>

#include "platform/fs/image/ImageChecks.h"
#include "platform/fs/image/view/ImageFormat.h"

namespace vistrel::fs::qemu {

class QemuChecks : public ImageChecks {
public:
    // format: nullopt for a raw disk (or a fixed VHD), read as it is.
    QemuChecks(std::filesystem::path image, std::optional<ImageFormat> format);

    std::optional<std::filesystem::path> builtOnBy() override;
    Result<std::string> formatDamage() override;
    Result<std::unique_ptr<RawView>> window(std::uint64_t offset, std::uint64_t size) override;

private:
    std::filesystem::path image_;
    std::optional<ImageFormat> format_;
};

}  // namespace vistrel::fs::qemu
