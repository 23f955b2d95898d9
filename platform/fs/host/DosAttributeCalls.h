#pragma once
// Where a host file keeps hidden, system and archive: on vfat and msdos in
// its FAT directory entry, read and written with the FAT attribute ioctls;
// anywhere else in user.DOSATTRIB. The calls are values so that a test can
// stand in for a FAT file system where the kernel cannot mount one.

#include <cstdint>
#include <functional>

namespace vistrel::fs {

// Whether path lies on a FAT file system (statfs f_type MSDOS_SUPER_MAGIC).
bool onFatFileSystem(const char* path);
// FAT_IOCTL_GET_ATTRIBUTES and FAT_IOCTL_SET_ATTRIBUTES on an open file; 0 or errno.
int getFatAttributes(int fd, std::uint32_t& bits);
int setFatAttributes(int fd, std::uint32_t bits);

struct DosAttributeCalls {
    std::function<bool(const char* path)> onFat = onFatFileSystem;
    std::function<int(int fd, std::uint32_t& bits)> getFat = getFatAttributes;
    std::function<int(int fd, std::uint32_t bits)> setFat = setFatAttributes;

    // The hidden, system and archive bits (kDos*) of path; 0 when it has none.
    unsigned read(const char* path) const { return read(path, onFat(path)); }
    // The same when the caller already knows whether path lies on FAT (all
    // the entries of one folder do).
    unsigned read(const char* path, bool fat) const;
    // Stores them; 0 or errno (ENOTSUP where the file system keeps none).
    int write(const char* path, unsigned bits) const;
};

}  // namespace vistrel::fs
