/*
 * Tells what kind of disk a path is by the bytes found there, not by its extension. The path must
 * be a folder or a regular file, and a folder is answered at once with size 0. A regular file is
 * opened and its first 512 bytes are compared with the known headers, then its last 512 with the
 * VHD footer. What matches nothing stays raw, so raw is a fallback and not a finding.
 */
#include "finder/DiskKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/fs/HostErrors.h"

namespace vistrel::finder {
namespace {

using Block = std::array<unsigned char, 512>;

bool readAt(int fd, off_t offset, Block& block) {
    return ::pread(fd, block.data(), block.size(), offset) == ssize_t(block.size());
}

// No bounds are checked: offset plus the magic's length must stay within the 512 bytes of a block.
bool startsWith(const Block& block, std::size_t offset, std::string_view magic) {
    return std::memcmp(block.data() + offset, magic.data(), magic.size()) == 0;
}

}  // namespace

std::string_view kindName(DiskKind kind) {
    switch (kind) {
        case DiskKind::Unknown: return "unreadable";
        case DiskKind::Folder: return "folder";
        case DiskKind::Raw: return "raw disk image";
        case DiskKind::FixedVhd: return "fixed VHD";
        case DiskKind::DynamicVhd: return "dynamic VHD";
        case DiskKind::DifferencingVhd: return "differencing VHD";
        case DiskKind::Qcow2: return "qcow2 image";
        case DiskKind::Vdi: return "VDI image";
        case DiskKind::Vmdk: return "VMDK image";
        case DiskKind::Vhdx: return "VHDX image";
    }
    return "disk";
}

fs::Result<DiskFile> readDiskKind(const std::filesystem::path& path) {
    const char* op = "look at";
    // Only folders and files are opened: opening a device or a pipe may do more than read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fs::hostError(errno, op, path.string());
    if (S_ISDIR(st.st_mode)) return DiskFile{DiskKind::Folder, 0};
    if (!S_ISREG(st.st_mode)) return fs::Error{fs::ErrorCode::AccessDenied, op, path.string(), "it is no file"};
    // O_NONBLOCK keeps the open from waiting should the path have become a pipe since the stat
    // above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fs::hostError(errno, op, path.string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asked again of the open file, since the path may have been replaced in between.
    if (::fstat(fd, &st) != 0) return fs::hostError(errno, op, path.string());
    if (!S_ISREG(st.st_mode)) return fs::Error{fs::ErrorCode::AccessDenied, op, path.string(), "it is no file"};

    DiskFile file{DiskKind::Raw, std::uint64_t(st.st_size)};
    Block first{}, last{};
    // A full block here also proves the size is at least 512, so the footer's offset below cannot
    // be negative. A file of 104858112 bytes has its footer read at 104857600.
    if (!readAt(fd, 0, first)) return file;  // too short for any header: what raw would be
    if (startsWith(first, 0, "QFI\xfb")) file.kind = DiskKind::Qcow2;
    else if (startsWith(first, 0, "KDMV") || startsWith(first, 0, "COWD") || startsWith(first, 0, "# Disk DescriptorFile"))
        file.kind = DiskKind::Vmdk;
    else if (startsWith(first, 64, "\x7f\x10\xda\xbe")) file.kind = DiskKind::Vdi;
    else if (startsWith(first, 0, "vhdxfile")) file.kind = DiskKind::Vhdx;
    else if (readAt(fd, st.st_size - off_t(last.size()), last) && startsWith(last, 0, "conectix"))
        // The footer's disk type, big-endian at 60: 2 fixed, 3 dynamic, 4 differencing.
        file.kind = last[63] == 3 ? DiskKind::DynamicVhd : last[63] == 4 ? DiskKind::DifferencingVhd : DiskKind::FixedVhd;
    else if (startsWith(first, 0, "conectix"))
        file.kind = DiskKind::DynamicVhd;
    return file;
}

}  // namespace vistrel::finder
