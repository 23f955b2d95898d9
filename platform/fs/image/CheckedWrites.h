#pragma once
// What a program remembers of Vistrel's own last checked write to a disk
// image, between runs: the image file's stamp once the write was done, the
// volumes (by their offset in the disk) found sound before it, and where the
// volumes of the partitions used lie. Found as it was left, the image needs
// no check before the next change, and an image read through QEMU needs no
// QEMU to find its volume; changed by anyone since (the virtual machine, a
// tool), it is checked and read again. One small file per image, in a
// folder of the programs' state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <map>
#include <set>

#include "platform/fs/FileStamp.h"

namespace vistrel::fs {

struct CheckedWrite {
    FileStamp stamp;
    std::set<std::uint64_t> volumes;  // the offsets of the sound volumes
    // By partition number (0: the boot partition or a bare volume, as
    // findFatVolume takes it): the volume's offset and size.
    std::map<int, std::pair<std::uint64_t, std::uint64_t>> found;
};

// The record's file for image in folder: named after the image's path.
std::filesystem::path checkedWriteFile(const std::filesystem::path& folder, const std::filesystem::path& image);

// nullopt when there is none, or it cannot be read as one.
std::optional<CheckedWrite> readCheckedWrite(const std::filesystem::path& file);

// Replaces the record whole. A record that cannot be written costs only a
// check at the next run, so it is not reported.
void writeCheckedWrite(const std::filesystem::path& file, const CheckedWrite& record);

}  // namespace vistrel::fs
