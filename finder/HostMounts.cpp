/*
 * Turns mountinfo text into mount points and sorts file system types into FAT and local ones.
 * parseMountInfo splits a line into fields, finds the type by the separating dash and undoes the
 * escapes in the path. FindDisks.cpp takes the FAT mounts as disks, and scanHome uses
 * isLocalDiskType to choose the mounted folders it enters.
 */
#include "finder/HostMounts.h"

#include <algorithm>

namespace vistrel::finder {
namespace {

// The kernel writes a space, tab, newline and backslash in a path as \040,
// \011, \012 and \134.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + std::ptrdiff_t(i) + 1, field.begin() + std::ptrdiff_t(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // Three octal digits make one byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. The
            // loop's own step passes the fourth character.
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        out.push_back(line.substr(start, end - start));
        pos = end;
    }
    return out;
}

}  // namespace

std::vector<MountPoint> parseMountInfo(std::string_view text) {
    std::vector<MountPoint> mounts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::vector<std::string_view> f = fields(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const auto dash = std::find(f.begin(), f.end(), "-");
        // Six fields come before the dash, and optional ones push it further: at index 6 without
        // any, at 7 with one. The type is therefore found from the dash, the path at the fixed
        // index 4.
        if (f.size() < 5 || dash == f.end() || dash - f.begin() < 6 || dash + 1 == f.end()) continue;
        // The fields are views into text, so both are copied into strings that outlive it.
        mounts.push_back({unescaped(f[4]), std::string(*(dash + 1))});
    }
    return mounts;
}

bool isFatType(std::string_view type) { return type == "vfat" || type == "msdos"; }

// A type not listed counts as not local, so scanHome leaves out folders mounted with it, such as
// nfs4.
bool isLocalDiskType(std::string_view type) {
    static constexpr std::string_view local[] = {"ext2",  "ext3",  "ext4",  "xfs",     "btrfs", "f2fs",
                                                 "jfs",   "vfat",  "msdos", "exfat",   "ntfs",  "ntfs3",
                                                 "zfs",   "bcachefs", "tmpfs", "overlay", "fuseblk"};
    return std::find(std::begin(local), std::end(local), type) != std::end(local);
}

}  // namespace vistrel::finder
