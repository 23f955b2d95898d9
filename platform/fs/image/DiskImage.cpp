/*
 * Finds where a FAT volume lies inside a disk image and refuses, with a reason the user can read,
 * what cannot serve as a drive. findFatVolume does the checking: it rules out other image formats
 * by their signatures, sets a VHD footer aside, then takes the image either as one bare volume or
 * as a partition table to search. readDiskLayout runs it once for the image and then once for each
 * partition, so a partition marked as FAT there has passed the same tests. bootPartition,
 * dosLetters and fatPartitions work from that layout alone. Images are opened read-only, and
 * nothing is kept between calls.
 */
#include "platform/fs/image/DiskImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fs/HostErrors.h"

namespace vistrel::fs {
namespace {

// The unit in which partition tables count here, and the size of one read. It stays 512 even where
// a volume's own boot sector gives larger sectors.
constexpr std::size_t kSector = 512;
using Sector = std::array<unsigned char, kSector>;

// All or nothing: a partial read is continued from where it stopped, an interrupted one is tried
// again, and reaching the end of the file early gives false. On false the sector may be partly
// filled.
bool readAt(int fd, std::uint64_t offset, Sector& sector) {
    std::size_t done = 0;
    while (done < kSector) {
        ssize_t n = ::pread(fd, sector.data() + done, kSector - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The length test comes first so that memcmp cannot run past the sector.
bool at(const Sector& s, std::size_t offset, std::string_view text) {
    return offset + text.size() <= s.size() && std::memcmp(s.data() + offset, text.data(), text.size()) == 0;
}

// Built byte by byte, so the result does not depend on the host's byte order or on alignment: the
// bytes 00 02 give 0x0200, which is 512.
unsigned le16(const Sector& s, std::size_t o) { return unsigned(s[o]) | unsigned(s[o + 1]) << 8; }
std::uint32_t le32(const Sector& s, std::size_t o) { return le16(s, o) | std::uint32_t(le16(s, o + 2)) << 16; }
// VHD footers store their numbers high byte first, unlike the partition table and the boot sector.
std::uint32_t be32(const Sector& s, std::size_t o) {
    return std::uint32_t(s[o]) << 24 | std::uint32_t(s[o + 1]) << 16 | std::uint32_t(s[o + 2]) << 8 | s[o + 3];
}

// A power of two has a single bit set, so taking 1 away clears it and sets those below: 512 & 511
// is 0, while 768 & 767 is 512. Zero is ruled out apart, as it would pass the bit test.
bool powerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

// A FAT boot sector: a sound BIOS parameter block and the type text that
// every formatter since DOS 4 writes ("FAT12   ", "FAT16   ", "FAT32   ").
bool fatBootSector(const Sector& s) {
    // A partition table's sector ends in the same two bytes, so they prove nothing alone; the jump
    // at the start, the field ranges and the type text tell the two apart.
    if (s[510] != 0x55 || s[511] != 0xAA) return false;
    if (s[0] != 0xEB && s[0] != 0xE9) return false;
    const unsigned bytesPerSector = le16(s, 11);
    if (!powerOfTwo(bytesPerSector) || bytesPerSector < 512 || bytesPerSector > 4096) return false;
    if (!powerOfTwo(s[13]) || le16(s, 14) == 0 || s[16] == 0) return false;
    // The text sits at 54 in FAT12 and FAT16 boot sectors and at 82 in FAT32 ones, whose parameter
    // block is longer.
    return at(s, 54, "FAT") || at(s, 82, "FAT32");
}

bool extendedType(unsigned char type) { return type == 0x05 || type == 0x0F || type == 0x85; }

struct Partition {
    int number = 0;
    unsigned char type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;  // in bytes, as the table gives it
    bool active = false;
};

struct PartitionTable {
    std::vector<Partition> partitions;
    int extended = 0;  // the number of the extended partition, 0 when there is none
};

// Primary partitions 1-4, then the logical ones of the first extended
// partition as 5, 6, ... (the numbering Linux gives them).
PartitionTable partitions(int fd, const Sector& mbr, std::uint64_t limit) {
    PartitionTable table;
    std::vector<Partition>& found = table.partitions;
    std::optional<std::uint64_t> extended;
    for (int i = 0; i < 4; ++i) {
        const std::size_t e = 446 + std::size_t(i) * 16;
        const unsigned char type = mbr[e + 4];
        // Widened to 64 bits before multiplying: a 32-bit sector count times 512 can pass 4 GiB.
        const std::uint64_t start = std::uint64_t(le32(mbr, e + 8)) * kSector;
        const std::uint64_t size = std::uint64_t(le32(mbr, e + 12)) * kSector;
        // Unused slots are skipped but keep their number, so a partition in the third slot is 3
        // even when the second is empty.
        if (type == 0 || size == 0) continue;
        if (extendedType(type)) {
            // Further extended partitions, and one that starts past the end of the image, are
            // passed over; they are not listed as partitions either.
            if (!extended && start < limit) {
                extended = start;
                table.extended = i + 1;
            }
            continue;
        }
        found.push_back({i + 1, type, start, size, mbr[e] == 0x80});
    }
    std::uint64_t next = extended.value_or(0);
    // The bound on number also ends a damaged chain whose links lead back to an earlier sector,
    // which would otherwise go round for ever.
    for (int number = 5; extended && number < 64 && next < limit; ++number) {
        Sector ebr;
        // An unreadable or unsigned link sector ends the chain; the partitions found so far are
        // kept.
        if (!readAt(fd, next, ebr) || ebr[510] != 0x55 || ebr[511] != 0xAA) break;
        const unsigned char type = ebr[446 + 4];
        if (type != 0)
            found.push_back({number, type, next + std::uint64_t(le32(ebr, 446 + 8)) * kSector,
                             std::uint64_t(le32(ebr, 446 + 12)) * kSector, false});
        // Links count from the start of the extended partition, whereas a logical partition's
        // start counts from its own link sector. With the extended partition at sector 2048, a
        // link of 10000 leads to sector 12048, and a start of 63 there means sector 12111.
        const std::uint64_t link = std::uint64_t(le32(ebr, 462 + 8)) * kSector;
        if (!extendedType(ebr[462 + 4]) || link == 0) break;
        next = *extended + link;
    }
    return table;
}

// The bytes a FAT volume spans, as its boot sector says: its sectors times their size.
std::uint64_t volumeBytes(const Sector& boot) {
    // The 16-bit count is 0 when the volume has too many sectors for it, and the 32-bit one holds
    // the number. A floppy with 2880 sectors of 512 bytes gives 1474560.
    const std::uint64_t sectors = le16(boot, 19) != 0 ? le16(boot, 19) : le32(boot, 32);
    return sectors * le16(boot, 11);
}

// What in a FAT boot sector no FAT file system can have, and fsck.fat
// refuses to look past: a number of FATs other than 1 or 2, a root folder
// that ends within a sector. "" for a boot sector without either.
std::string impossibleLayout(const Sector& boot) {
    const unsigned fats = boot[16], rootEntries = le16(boot, 17), bytesPerSector = le16(boot, 11);
    if (fats != 1 && fats != 2)
        return "its FAT boot sector gives it " + std::to_string(fats) + " FATs, where a FAT file system has 1 or 2";
    // Each root entry takes 32 bytes: 512 entries fill 32 sectors of 512 bytes, while 100 entries
    // make 3200 bytes and leave 128 over. A count of 0, as on FAT32, passes. The division needs a
    // sector size other than 0, so callers run fatBootSector first.
    if (rootEntries * 32 % bytesPerSector != 0)
        return "its FAT boot sector gives its root folder " + std::to_string(rootEntries) +
               " entries, which do not fill whole sectors";
    return {};
}

std::string bytes(std::uint64_t n) { return std::to_string(n) + " bytes"; }

Error refused(const std::filesystem::path& image, const std::string& what) {
    return Error{ErrorCode::AccessDenied, "use disk image", image.string(), what};
}

}  // namespace

// A partition of 0 lets the code choose; other numbers are those that partitions() gives. shownAs
// only changes the name used in errors, while file is what is opened.
Result<FatVolume> findFatVolume(const std::filesystem::path& file, int partition, const std::filesystem::path& shownAs) {
    const char* op = "use disk image";
    const std::filesystem::path& image = shownAs.empty() ? file : shownAs;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hostError(errno, op, image.string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return hostError(errno, op, image.string());
    // Opening a folder read-only succeeds, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) return refused(image, "it is a folder, not a disk image (write the folder without image:)");
    const std::uint64_t size = std::uint64_t(st.st_size);
    Sector first{};
    // This also keeps size - kSector below from wrapping round.
    if (size < kSector || !readAt(fd, 0, first)) return refused(image, "it is too small to hold a disk");

    const std::string convert = "; a drive can be a raw disk image or a fixed VHD (qemu-img convert -O raw makes one)";
    if (at(first, 0, "QFI\xfb")) return refused(image, "it is a QEMU copy-on-write (qcow2) image" + convert);
    if (at(first, 0, "KDMV") || at(first, 0, "# Disk DescriptorFile"))
        return refused(image, "it is a VMware (VMDK) image" + convert);
    if (le32(first, 64) == 0xBEDA107F) return refused(image, "it is a VirtualBox (VDI) image" + convert);
    if (at(first, 0, "vhdxfile")) return refused(image, "it is a Hyper-V (VHDX) image" + convert);

    // A VHD ends in a 512-byte footer; a dynamic or differencing one also
    // starts with a copy of it, and its data is not laid out as on a disk.
    std::uint64_t dataSize = size;
    Sector footer{};
    if (readAt(fd, size - kSector, footer) && at(footer, 0, "conectix")) {
        const std::uint32_t diskType = be32(footer, 60);
        if (diskType == 3) return refused(image, "it is a dynamic VHD" + convert);
        if (diskType == 4) return refused(image, "it is a differencing VHD" + convert);
        // The footer is not part of the disk, so every later bound is measured without it.
        dataSize = size - kSector;
    } else if (at(first, 0, "conectix")) {
        return refused(image, "it is a dynamic VHD" + convert);
    }

    // A copy cut short, or an image truncated: what lies past its end would
    // read as zeros and grow the file when written.
    auto shortOf = [&](const char* what, std::uint64_t end) {
        return refused(image, "it is shorter than its " + std::string(what) + " says: it holds " + bytes(dataSize) +
                                  " of disk, which needs " + bytes(end) + " (was it copied only in part?)");
    };
    const std::string noSize = "its FAT boot sector gives the file system no size (is the disk damaged?)";
    const std::string damaged = " (the disk is damaged: let ScanDisk or a disk tool repair it, or format it again)";
    // Tested before the partition table, because a bare volume has the same end signature and its
    // boot code would be read as partition entries. Both 0 and 1 name the bare volume.
    if (fatBootSector(first)) {
        if (partition > 1) return refused(image, "it is a single FAT volume without partitions, so it has no partition " +
                                                     std::to_string(partition));
        if (volumeBytes(first) == 0) return refused(image, noSize);
        if (const std::string why = impossibleLayout(first); !why.empty()) return refused(image, why + damaged);
        if (volumeBytes(first) > dataSize) return shortOf("boot sector", volumeBytes(first));
        return FatVolume{0, volumeBytes(first)};
    }
    if (first[510] != 0x55 || first[511] != 0xAA)
        return refused(image, "it holds neither a partition table nor a FAT file system");
    if (first[446 + 4] == 0xEE) return refused(image, "it has a GPT partition table, which Windows 95 cannot use");

    const PartitionTable table = partitions(fd, first, dataSize);
    if (partition == 0) {
        // The boot partition, among those whose volume is whole; when none
        // is, the look below says why the first one is not.
        auto whole = [&](const Partition& p) {
            Sector boot{};
            // The order matters: the offset is checked before the read, and the boot sector is
            // known to be FAT before its fields are used.
            return p.offset < dataSize && p.offset + p.size <= dataSize && readAt(fd, p.offset, boot) &&
                   fatBootSector(boot) && volumeBytes(boot) != 0 && p.offset + volumeBytes(boot) <= dataSize &&
                   impossibleLayout(boot).empty();
        };
        std::vector<DiskPartition> sound;
        for (const Partition& p : table.partitions)
            if (whole(p)) sound.push_back({p.number, p.type, p.active, p.offset, p.size, true});
        // Gives 0 when no volume is whole, and the loop below then goes through all partitions to
        // find the reason.
        partition = bootPartition(DiskLayout{dataSize, false, std::move(sound)});
    }
    // The test against 0 is needed because table.extended is also 0 when there is no extended
    // partition.
    if (partition != 0 && partition == table.extended)
        return refused(image, "its partition " + std::to_string(partition) +
                                  " is the extended partition, which holds logical drives: they are numbered 5 and up");
    std::uint64_t tableEnd = 0;  // where the partitions looked at end
    for (const Partition& p : table.partitions) {
        if (partition != 0 && p.number != partition) continue;
        tableEnd = std::max(tableEnd, p.offset + p.size);
        Sector boot{};
        const bool fat = p.offset < dataSize && readAt(fd, p.offset, boot) && fatBootSector(boot);
        if (fat) {
            if (p.offset + p.size > dataSize) return shortOf("partition table", p.offset + p.size);
            if (volumeBytes(boot) == 0) return refused(image, noSize);
            if (const std::string why = impossibleLayout(boot); !why.empty()) return refused(image, why + damaged);
            // The volume is measured against the image, not against the partition's size in the
            // table.
            if (p.offset + volumeBytes(boot) > dataSize) return shortOf("boot sector", p.offset + volumeBytes(boot));
            return FatVolume{p.offset, volumeBytes(boot)};
        }
        if (p.offset >= dataSize) return shortOf("partition table", p.offset + p.size);
        if (partition != 0) {
            char type[8];
            std::snprintf(type, sizeof type, "0x%02x", p.type);
            return refused(image, "its partition " + std::to_string(partition) + " (type " + type +
                                      ") holds no FAT file system");
        }
    }
    // Reached with a number only when no entry has it, since an entry that matches returns from
    // inside the loop.
    if (partition != 0) return refused(image, "its partition table has no partition " + std::to_string(partition));
    if (tableEnd > dataSize) return shortOf("partition table", tableEnd);
    return refused(image, "none of its partitions holds a FAT file system");
}

// An image without a usable FAT volume gives findFatVolume's error here, not an empty layout.
Result<DiskLayout> readDiskLayout(const std::filesystem::path& file, const std::filesystem::path& shownAs) {
    auto first = findFatVolume(file, 0, shownAs);
    if (!first) return first.error();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return hostError(errno, "use disk image", (shownAs.empty() ? file : shownAs).string());
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    Sector mbr{}, footer{};
    if (::fstat(fd, &st) != 0 || !readAt(fd, 0, mbr))
        return hostError(errno ? errno : EIO, "use disk image", (shownAs.empty() ? file : shownAs).string());
    DiskLayout layout;
    layout.size = std::uint64_t(st.st_size);
    if (layout.size >= kSector && readAt(fd, layout.size - kSector, footer) && at(footer, 0, "conectix"))
        layout.size -= kSector;
    // Only a bare volume can have offset 0: a partition starting there would have sector 0 as its
    // boot sector, and that was already found not to be FAT.
    if (first->offset == 0) {
        layout.bareVolume = true;
        return layout;
    }
    // The loop's range is a member of the returned table, which keeps that temporary alive until
    // the loop ends.
    for (const Partition& p : partitions(fd, mbr, layout.size).partitions)
        layout.partitions.push_back({p.number, p.type, p.active, p.offset, p.size, bool(findFatVolume(file, p.number, shownAs))});
    return layout;
}

// An active primary FAT partition wins, then the first primary one, then the first of any kind; 0
// means there is none. With 1 inactive and 2 active, both primary and FAT, the answer is 2.
int bootPartition(const DiskLayout& layout) {
    const DiskPartition* firstPrimary = nullptr;
    const DiskPartition* firstAny = nullptr;
    for (const DiskPartition& p : layout.partitions) {
        if (!p.fat) continue;
        if (p.primary() && p.active) return p.number;
        if (p.primary() && !firstPrimary) firstPrimary = &p;
        if (!firstAny) firstAny = &p;
    }
    return firstPrimary ? firstPrimary->number : firstAny ? firstAny->number : 0;
}

bool dosReadsType(unsigned char type) {
    switch (type) {
        case 0x01: case 0x04: case 0x06: case 0x0B: case 0x0C: case 0x0E: return true;
        default: return false;
    }
}

// The boot partition comes first whatever its type, then the logical ones, then the other
// primaries. With FAT partitions 1, 2, 5 and 6 of types DOS reads and 1 as boot, C is 1, D is 5, E
// is 6 and F is 2.
std::vector<DriveLetter> dosLetters(const DiskLayout& layout, int boot) {
    if (layout.bareVolume) return {{'C', 0}};
    std::vector<DriveLetter> letters;
    char next = 'C';
    auto give = [&](const DiskPartition& p) {
        // Partitions left over after Z get no letter.
        if (next <= 'Z') letters.push_back({next++, p.number});
    };
    for (const DiskPartition& p : layout.partitions)
        if (p.fat && p.number == boot) give(p);
    for (const DiskPartition& p : layout.partitions)
        if (p.fat && !p.primary() && p.number != boot && dosReadsType(p.type)) give(p);
    for (const DiskPartition& p : layout.partitions)
        if (p.fat && p.primary() && p.number != boot && dosReadsType(p.type)) give(p);
    return letters;
}

Result<std::vector<int>> fatPartitions(const std::filesystem::path& image) {
    auto layout = readDiskLayout(image);
    if (!layout) return layout.error();
    // The 0 can be handed back to findFatVolume, which takes it for the bare volume.
    if (layout->bareVolume) return std::vector<int>{0};
    std::vector<int> numbers;
    for (const DiskPartition& p : layout->partitions)
        if (p.fat) numbers.push_back(p.number);
    return numbers;
}

}  // namespace vistrel::fs
