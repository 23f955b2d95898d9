#include "platform/fs/qemu/ImageFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vistrel::fs::qemu {
namespace {

using Header = std::array<unsigned char, 512>;

bool at(const Header& h, std::size_t offset, std::string_view text) {
    return offset + text.size() <= h.size() && std::memcmp(h.data() + offset, text.data(), text.size()) == 0;
}

std::uint32_t be32(const Header& h, std::size_t o) {
    return std::uint32_t(h[o]) << 24 | std::uint32_t(h[o + 1]) << 16 | std::uint32_t(h[o + 2]) << 8 | h[o + 3];
}
std::uint32_t le32(const Header& h, std::size_t o) {
    return std::uint32_t(h[o]) | std::uint32_t(h[o + 1]) << 8 | std::uint32_t(h[o + 2]) << 16 | std::uint32_t(h[o + 3]) << 24;
}

constexpr const char* kSecret = "it is encrypted, and Vistrel opens no image that needs a secret (decrypt it with "
                                "qemu-img convert first)";

}  // namespace

std::optional<ImageFormat> imageFormat(const std::filesystem::path& image) {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Header h{};
    const ssize_t n = ::pread(fd, h.data(), h.size(), 0);
    ::close(fd);
    if (n < 64) return std::nullopt;

    // The magic numbers QEMU's own probes look for.
    if (at(h, 0, "QFI\xfb")) {
        const std::uint32_t version = be32(h, 4);
        const std::uint32_t cipher = be32(h, 32);  // 0: none, 1: AES, 2: LUKS
        ImageFormat f{version == 1 ? "qcow" : "qcow2", version == 1 ? "a QEMU (qcow) image" : "a qcow2 image", {}};
        if (cipher != 0) f.refusal = kSecret;
        return f;
    }
    if (at(h, 0, "QED\0")) return ImageFormat{"qed", "a QEMU (QED) image", {}};
    if (le32(h, 64) == 0xBEDA107F) return ImageFormat{"vdi", "a VirtualBox (VDI) image", {}};
    if (at(h, 0, "KDMV") || at(h, 0, "COWD") || at(h, 0, "# Disk DescriptorFile"))
        return ImageFormat{"vmdk", "a VMware (VMDK) image", {}};
    if (at(h, 0, "vhdxfile")) return ImageFormat{"vhdx", "a Hyper-V (VHDX) image", {}};
    // A dynamic or differencing VHD starts with a copy of its footer; a fixed
    // one has it only at its end.
    if (at(h, 0, "conectix")) {
        // QEMU reads a differencing VHD without its parent: what the child
        // does not hold would read as zeros, and a write would lose the rest.
        if (be32(h, 60) == 4)
            return ImageFormat{"vpc", "a differencing VHD",
                               "QEMU cannot read the parent image it builds on; merge it into its parent first"};
        return ImageFormat{"vpc", "a dynamic VHD", {}};
    }
    if (at(h, 0, "WithoutFreeSpace") || at(h, 0, "WithouFreSpacExt"))
        return ImageFormat{"parallels", "a Parallels image", {}};
    if (at(h, 0, "LUKS\xba\xbe")) return ImageFormat{"luks", "a LUKS image", kSecret};
    return std::nullopt;
}

}  // namespace vistrel::fs::qemu
