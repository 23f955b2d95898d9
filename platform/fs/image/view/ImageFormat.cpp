/*
 * Recognises an image by the magic numbers in its first 512 bytes and takes from its header what
 * decides how it may be opened: the driver, a reason to refuse it and the name of its backing
 * file. imageFormat reads the header and passes it with the open descriptor to formatOf, which
 * fetches text lying elsewhere in the file through readText. Offsets and sizes there come from the
 * image, so readText holds them against the file's size first. Text it does not read comes back
 * empty, which callers take as no name.
 */
#include "platform/fs/image/view/ImageFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vistrel::fs::qemu {
namespace {

using Header = std::array<unsigned char, 512>;

bool at(const Header& h, std::size_t offset, std::string_view text) {
    return offset + text.size() <= h.size() && std::memcmp(h.data() + offset, text.data(), text.size()) == 0;
}

// Each byte is widened before its shift, because a byte of 0x80 or more moved up 24 bits would not
// fit an int. The bytes 00 01 00 02 give 65538.
std::uint32_t be32(const Header& h, std::size_t o) {
    return std::uint32_t(h[o]) << 24 | std::uint32_t(h[o + 1]) << 16 | std::uint32_t(h[o + 2]) << 8 | h[o + 3];
}
// The lowest byte comes first here: 01 02 00 00 gives 513.
std::uint32_t le32(const Header& h, std::size_t o) {
    return std::uint32_t(h[o]) | std::uint32_t(h[o + 1]) << 8 | std::uint32_t(h[o + 2]) << 16 | std::uint32_t(h[o + 3]) << 24;
}

constexpr const char* kSecret = "it is encrypted, and Vistrel opens no image that needs a secret (decrypt it with "
                                "qemu-img convert first)";

std::uint64_t be64(const Header& h, std::size_t o) { return std::uint64_t(be32(h, o)) << 32 | be32(h, o + 4); }
std::uint64_t le64(const Header& h, std::size_t o) { return std::uint64_t(le32(h, o + 4)) << 32 | le32(h, o); }

// At most this much of a header's names or a VMDK descriptor is read.
constexpr std::uint64_t kTextLimit = 64 * 1024;

std::string readText(int fd, std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    // offset is tested before the subtraction, which could otherwise wrap around. In a file of
    // 1000 bytes, offset 900 with size 200 gives no text, as only 100 bytes are left.
    if (size == 0 || size > kTextLimit || offset > fileSize || size > fileSize - offset) return {};
    std::string text(std::size_t(size), '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), off_t(offset));
    // A short read leaves only the bytes that arrived, a failed one leaves an empty text.
    text.resize(n > 0 ? std::size_t(n) : 0);
    return text;
}

// The value of a descriptor line "key=\"value\"" of a VMDK, "" when none.
std::string descriptorValue(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        // find gives npos, the largest value, when no newline follows, so min makes the last line
        // end with the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        // The key matched only as a prefix so far; requiring the equals sign here passes over
        // longer keys that begin alike.
        if (!line.starts_with('=')) continue;
        line.remove_prefix(1);
        while (!line.empty() && (line.front() == ' ' || line.back() == '\r' || line.back() == ' ')) {
            if (line.front() == ' ') line.remove_prefix(1);
            else line.remove_suffix(1);
        }
        // Quotes go only as a pair, so a value with a single one keeps it. The first line with the
        // key decides.
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        return std::string(line);
    }
    return {};
}

// The files a VMDK descriptor names as its extents: RW 4192256 SPARSE "disk-s001.vmdk".
std::vector<std::string> descriptorExtents(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!(line.starts_with("RW ") || line.starts_with("RDONLY ") || line.starts_with("NOACCESS "))) continue;
        // From the first quote to the last, so a name that holds quotes stays whole. With a single
        // quote both positions are equal and the line is passed over.
        const std::size_t open = line.find('"'), close = line.rfind('"');
        if (open != std::string_view::npos && close > open) names.emplace_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

// The VMDK's descriptor: the file itself when it is one, else the text its sparse header points at.
std::string vmdkDescriptor(int fd, std::uint64_t fileSize, const Header& h) {
    // readText refuses a size above kTextLimit outright, so min is what lets a longer file be read
    // up to that limit.
    if (at(h, 0, "# Disk DescriptorFile")) return readText(fd, 0, std::min(fileSize, kTextLimit), fileSize);
    if (!at(h, 0, "KDMV")) return {};
    // The header counts in sectors of 512 bytes: offset 1 and size 20 mean 10240 bytes from byte
    // 512.
    return readText(fd, le64(h, 28) * 512, le64(h, 36) * 512, fileSize);
}

constexpr const char* kNoPlainFile = "it names a file to open that is no plain file but a QEMU description or "
                                     "protocol (\"";

std::optional<ImageFormat> formatOf(int fd, std::uint64_t fileSize, const Header& h) {
    // The magic numbers QEMU's own probes look for.
    if (at(h, 0, "QFI\xfb")) {
        const std::uint32_t version = be32(h, 4);
        const std::uint32_t cipher = be32(h, 32);  // 0: none, 1: AES, 2: LUKS
        ImageFormat f{version == 1 ? "qcow" : "qcow2", version == 1 ? "a QEMU (qcow) image" : "a qcow2 image", {}, {}};
        if (cipher != 0) f.refusal = kSecret;
        f.backingName = readText(fd, be64(h, 8), be32(h, 16), fileSize);
        return f;
    }
    if (at(h, 0, "QED\0")) {
        ImageFormat f{"qed", "a QEMU (QED) image", {}, {}};
        // Bit 0 of the feature flags says that a backing file is named; without it the offset and
        // size fields are not looked at.
        if (le64(h, 16) & 1) f.backingName = readText(fd, le32(h, 56), le32(h, 60), fileSize);
        return f;
    }
    if (le32(h, 64) == 0xBEDA107F) return ImageFormat{"vdi", "a VirtualBox (VDI) image", {}, {}};
    if (at(h, 0, "KDMV") || at(h, 0, "COWD") || at(h, 0, "# Disk DescriptorFile")) {
        ImageFormat f{"vmdk", "a VMware (VMDK) image", {}, {}};
        const std::string descriptor = vmdkDescriptor(fd, fileSize, h);
        const std::string parent = descriptorValue(descriptor, "parentCID");
        // A parentCID of ffffffff marks a disk without a parent, so a file name hint is followed
        // only with another value.
        if (!parent.empty() && parent != "ffffffff") f.backingName = descriptorValue(descriptor, "parentFileNameHint");
        // A single such extent refuses the image; when there are several, the message names the
        // last.
        for (const std::string& extent : descriptorExtents(descriptor))
            if (namesNoPlainFile(extent)) f.refusal = kNoPlainFile + extent + "\")";
        return f;
    }
    if (at(h, 0, "vhdxfile")) return ImageFormat{"vhdx", "a Hyper-V (VHDX) image", {}, {}};
    // A dynamic or differencing VHD starts with a copy of its footer; a fixed
    // one has it only at its end.
    if (at(h, 0, "conectix")) {
        // QEMU reads a differencing VHD without its parent: what the child
        // does not hold would read as zeros, and a write would lose the rest.
        if (be32(h, 60) == 4)
            return ImageFormat{"vpc", "a differencing VHD",
                               "QEMU cannot read the parent image it builds on; merge it into its parent first", {}};
        return ImageFormat{"vpc", "a dynamic VHD", {}, {}};
    }
    if (at(h, 0, "WithoutFreeSpace") || at(h, 0, "WithouFreSpacExt"))
        return ImageFormat{"parallels", "a Parallels image", {}, {}};
    if (at(h, 0, "LUKS\xba\xbe")) return ImageFormat{"luks", "a LUKS image", kSecret, {}};
    return std::nullopt;
}

}  // namespace

ImageFormat rawFormat() { return ImageFormat{"raw", "a raw disk image", {}, {}}; }

bool namesNoPlainFile(std::string_view name) {
    // QEMU reads "word:" before any slash as a protocol's name, and json: as a whole description.
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::size_t slash = name.find('/');
    // "nbd:disk" and "a:b/c" count as protocols, "./a:b" does not, because its slash comes before
    // the colon.
    return slash == std::string_view::npos || colon < slash;
}

std::optional<ImageFormat> imageFormat(const std::filesystem::path& image) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. The type is
    // checked on the descriptor, so the check and the read concern the same file.
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    Header h{};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::pread(fd, h.data(), h.size(), 0) : -1;
    std::optional<ImageFormat> format;
    // A file shorter than 64 bytes counts as unrecognised. Between 64 and 511 bytes, the part of
    // the header past its end stays zero.
    if (n >= 64) format = formatOf(fd, std::uint64_t(st.st_size), h);
    ::close(fd);
    return format;
}

}  // namespace vistrel::fs::qemu
