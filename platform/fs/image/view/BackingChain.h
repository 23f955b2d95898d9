#pragma once
// The images a QEMU image builds on: an overlay's backing file, that one's
// own, and so on, each found by Vistrel as a plain file (never a "json:"
// description or a protocol's address that QEMU would follow), so that QEMU
// is told exactly which files to open and opens no other.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/Result.h"
#include "platform/fs/image/view/ImageFormat.h"

namespace vistrel::fs::qemu {

struct BackingLayer {
    std::filesystem::path file;
    ImageFormat format;  // rawFormat() for a raw base
};

// The file a backing file's name leads to from its overlay, as QEMU takes
// it: an absolute name as it is, any other from the overlay's folder.
std::filesystem::path backingPath(const std::filesystem::path& overlay, const std::string& name);

// The backing files of image (format its own), nearest first. Refused,
// naming the file, when a name is no plain file's, when a backing file is
// missing or no file, is refused itself (encrypted, say), or the chain
// loops or runs deeper than any real one.
Result<std::vector<BackingLayer>> backingChain(const std::filesystem::path& image, const ImageFormat& format);

}  // namespace vistrel::fs::qemu
