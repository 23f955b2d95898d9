#pragma once
// The format of a virtual machine's disk image, told from its own bytes as
// QEMU tells it (never from its name): the block driver that reads it and
// the words a message names it with. A raw disk and a fixed VHD need no
// driver: the image drive reads them as they are.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel::fs::qemu {

struct ImageFormat {
    std::string driver;  // QEMU's name for it: "qcow2", "vdi", "vmdk", "vhdx", "vpc", ...
    std::string kind;    // for a message: "a qcow2 image", "a VirtualBox (VDI) image"
    // Why it is refused: an image that needs a secret, one QEMU would read
    // wrongly, or one that names files to open that are no plain files.
    std::optional<std::string> refusal;
    // The backing file its header names, as written there (a qcow2 overlay's
    // base, a VMDK snapshot's parent); empty when it names none.
    std::string backingName;
};

// nullopt for a file that is read as it is (raw, a fixed VHD, anything not
// recognised, or a file that cannot be read: the image drive says why).
// Only a regular file is opened: a FIFO or a device is never read.
std::optional<ImageFormat> imageFormat(const std::filesystem::path& image);

// The format of a raw disk, for reading one through QEMU too.
ImageFormat rawFormat();

// Whether QEMU would take name as something other than a file's path: a
// "json:" description or a protocol ("nbd:", "http://", "file:", ...).
bool namesNoPlainFile(std::string_view name);

}  // namespace vistrel::fs::qemu
