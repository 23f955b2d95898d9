#pragma once
// The format of a virtual machine's disk image, told from its own bytes as
// QEMU tells it (never from its name): the block driver that reads it and
// the words a message names it with. A raw disk and a fixed VHD need no
// driver: the image drive reads them as they are.

#include <filesystem>
#include <optional>
#include <string>

namespace vistrel::fs::qemu {

struct ImageFormat {
    std::string driver;  // QEMU's name for it: "qcow2", "vdi", "vmdk", "vhdx", "vpc", ...
    std::string kind;    // for a message: "a qcow2 image", "a VirtualBox (VDI) image"
    // Why it is refused: an image that needs a secret, or one QEMU would
    // read wrongly.
    std::optional<std::string> refusal;
};

// nullopt for a file that is read as it is (raw, a fixed VHD, anything not
// recognised, or a file that cannot be read: the image drive says why).
std::optional<ImageFormat> imageFormat(const std::filesystem::path& image);

}  // namespace vistrel::fs::qemu
