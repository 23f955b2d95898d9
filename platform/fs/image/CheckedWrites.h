#pragma once
// What a program remembers of Vistrel's own last checked write to a disk
// image, between runs: the image file's stamp once the write was done, and
// the volumes (by their offset in the disk) found sound before it. Found as
// it was left, the image needs no check before the next change; changed by
// anyone since (the virtual machine, a tool), it is checked again. One small
// file per image, in a folder of the programs' state.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/fs/FileStamp.h"

namespace vistrel::fs {

struct CheckedWrite {
    FileStamp stamp;
    std::set<std::uint64_t> volumes;  // the offsets of the sound volumes
};

// The record's file for image in folder: named after the image's path.
std::filesystem::path checkedWriteFile(const std::filesystem::path& folder, const std::filesystem::path& image);

// nullopt when there is none, or it cannot be read as one.
std::optional<CheckedWrite> readCheckedWrite(const std::filesystem::path& file);

// Replaces the record whole. A record that cannot be written costs only a
// check at the next run, so it is not reported.
void writeCheckedWrite(const std::filesystem::path& file, const CheckedWrite& record);

}  // namespace vistrel::fs
