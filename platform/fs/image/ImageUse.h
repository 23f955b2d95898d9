#pragma once
// Whether another program has a disk image in use, so that a virtual machine
// running on it never sees it change under its feet: a lock on the file (QEMU
// locks its images with open-file-description locks), or one of the user's
// processes holding it open for writing (86Box, PCem, DOSBox-X lock nothing).

#include <filesystem>
#include <optional>
#include <string>

namespace vistrel::fs {

// Who holds image, as a reason for a message ("it is in use by
// qemu-system-i386 (process 4242)"); nullopt when nobody does. Locks are
// always looked at; the processes' open files (a few hundred system calls)
// only when lookForWriters.
std::optional<std::string> imageInUse(const std::filesystem::path& image, bool lookForWriters = true);

}  // namespace vistrel::fs
