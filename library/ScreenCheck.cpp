/*
 * Judges from a bitmap's header bytes and the file's size whether Windows can show it as a screen.
 * Faults that make the rest of the header unreadable end the check at once; after those, most
 * faults are gathered together, so that the user learns of them in one go. An empty problem list
 * is what makes a screen showable. The host file route reads just the head and passes it to the
 * same check, and the result can then be worded as one line.
 */
#include "library/ScreenCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/host/HostRead.h"

namespace vistrel {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// A little-endian field; 0 for the bytes that lie past the end.
std::uint32_t field(std::string_view bytes, std::size_t at, int size) {
    // Built from the highest byte down: the bytes 40 01 00 00 (hex) give 0x140, which is 320.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        const std::size_t index = at + std::size_t(i);
        value = (value << 8) | (index < bytes.size() ? std::uint8_t(bytes[index]) : 0u);
    }
    return value;
}

// What a file that is no Windows bitmap is, from its first bytes.
std::string otherFormat(std::string_view head) {
    struct Signature {
        std::string_view bytes;
        std::size_t at;
        const char* what;
    };
    // The icon and cursor marks start with a zero byte, so their length is given; a plain literal
    // would end at that byte. WebP's mark stands at byte 8, behind the RIFF container's own
    // header.
    static constexpr Signature kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", 0, "a PNG picture"},
        {"\xFF\xD8\xFF", 0, "a JPEG picture"},
        {"GIF87a", 0, "a GIF picture"},
        {"GIF89a", 0, "a GIF picture"},
        {"II*\0", 0, "a TIFF picture"},
        {"MM\0*", 0, "a TIFF picture"},
        {"WEBP", 8, "a WebP picture"},
        {std::string_view("\0\0\1\0", 4), 0, "an icon"},
        {std::string_view("\0\0\2\0", 4), 0, "a cursor"},
    };
    // The size is compared first because substr throws when its start lies past the end.
    for (const Signature& s : kSignatures)
        if (head.size() >= s.at + s.bytes.size() && head.substr(s.at, s.bytes.size()) == s.bytes)
            return std::string(s.what) + ", not a Windows bitmap";
    return "not a Windows bitmap";
}

std::string compressionName(std::uint32_t compression) {
    switch (compression) {
    case 1: return "compressed (RLE8)";
    case 2: return "compressed (RLE4)";
    case 3: return "stored as bit fields";
    case 4: return "compressed (JPEG)";
    case 5: return "compressed (PNG)";
    default: return "compressed (method " + std::to_string(compression) + ")";
    }
}

}  // namespace

ScreenCheck checkScreen(std::string_view head, std::uint64_t fileSize) {
    ScreenCheck check;
    auto problem = [&](std::string text) { check.problems.push_back(std::move(text)); };
    if (fileSize == 0) {
        problem("an empty file");
        return check;
    }
    if (head.substr(0, 2) != "BM") {
        problem(otherFormat(head));
        return check;
    }
    // 18 bytes are needed to read the info header's own size, which follows the 14-byte file
    // header.
    if (head.size() < kFileHeaderSize + 4 || fileSize < kFileHeaderSize + 4) {
        problem("the file ends inside its header");
        return check;
    }
    const std::uint32_t headerSize = field(head, kFileHeaderSize, 4);
    // The 12-byte header has narrower fields at other offsets, so the reads below would give
    // nonsense for it.
    if (headerSize == 12) {
        problem("an OS/2 bitmap; Windows needs a Windows bitmap");
        return check;
    }
    if (headerSize < kInfoHeaderSize) {
        problem("a damaged bitmap header");
        return check;
    }
    // A longer header still starts with the 40-byte layout, so 54 bytes are enough for the fields
    // below.
    if (head.size() < kScreenHeadBytes || fileSize < kScreenHeadBytes) {
        problem("the file ends inside its header");
        return check;
    }

    // Width and height are signed in the format; the sign of the height gives the row order.
    const auto width = std::int32_t(field(head, 18, 4));
    const auto height = std::int32_t(field(head, 22, 4));
    const std::uint32_t planes = field(head, 26, 2);
    const std::uint32_t bits = field(head, 28, 2);
    const std::uint32_t compression = field(head, 30, 4);
    const std::uint32_t coloursUsed = field(head, 46, 4);
    const std::uint32_t important = field(head, kFirstCyclingOffset, 4);
    const std::uint32_t pixelOffset = field(head, 10, 4);
    // A negative height marks rows stored from the top down.
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;

    // From here on a fault no longer ends the check by itself, so one file can collect several.
    if (headerSize != kInfoHeaderSize)
        problem("a bitmap with a " + std::to_string(headerSize) + "-byte header; Windows needs the 40-byte one");
    if (width != kScreenWidth || rows != kScreenHeight)
        problem(std::to_string(width) + " \u00d7 " + std::to_string(rows) + " pixels; Windows shows 320 \u00d7 400");
    if (planes != 1) problem(std::to_string(planes) + " colour planes; Windows needs 1");
    if (bits != 8)
        problem(std::to_string(bits) + (bits == 1 ? " bit" : " bits") + " per pixel; Windows needs 256 colours");
    if (compression != 0) problem(compressionName(compression));
    if (height < 0) problem("rows stored from the top down; Windows needs them from the bottom up");

    if (bits == 8) {
        // Values outside 1 to 255 leave firstCycling at 0, which means not animated, and add no
        // problem.
        if (important > 0 && important < 256) check.firstCycling = int(important);
        if (coloursUsed > 256) {
            problem("a palette of " + std::to_string(coloursUsed) + " colours; 8 bits hold at most 256");
        } else {
            // A count of 0 stands for the full 256 colours: 14 + 40 + 4 * 256 puts the palette's
            // end at 1078. The sum is made in 64 bits, so a huge header size cannot wrap it round.
            const std::uint64_t paletteEnd = kFileHeaderSize + std::uint64_t(headerSize) +
                                             4 * std::uint64_t(coloursUsed == 0 ? 256 : coloursUsed);
            // With the palette already cut off, the return spares the user a second message about
            // the pixels.
            if (paletteEnd > fileSize) {
                problem("the file ends before its palette does");
                return check;
            }
            if (paletteEnd > pixelOffset)
                problem("the palette runs into the pixels");
        }
    }
    // Uncompressed rows are padded to four bytes; compressed sizes are not known from the header.
    if (compression == 0 && width > 0 && bits > 0 && bits <= 32) {
        // At 320 pixels and 8 bits a row takes 320 bytes; a width of 5 gives (40 + 31) / 32 * 4,
        // which is 8.
        const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
        // The offset is compared first, as the unsigned subtraction would wrap if it lay past the
        // end. Dividing the remaining bytes avoids a product of rows and stride that could
        // overflow. A full screen with its pixels at 1078 needs 1078 + 400 * 320 = 129078 bytes.
        if (pixelOffset > fileSize || std::uint64_t(rows) > (fileSize - pixelOffset) / stride)
            problem("the file ends before its pixels do");
    }
    return check;
}

fs::Result<ScreenCheck> checkScreenFile(const std::filesystem::path& file) {
    auto failure = [&](int error) {
        // A path that runs through something that is no folder counts as not found too.
        const bool missing = error == ENOENT || error == ENOTDIR;
        return fs::Error{missing ? fs::ErrorCode::NotFound : fs::ErrorCode::IoError, "read", file.string(),
                         std::strerror(error)};
    };
    std::string notAFile;
    const int fd = fs::openPlainFile(file, notAFile);
    // A filled notAFile is the reason the path was refused; when it is empty, errno holds the
    // cause.
    if (fd < 0 && !notAFile.empty()) return fs::Error{fs::ErrorCode::AccessDenied, "read", file.string(), notAFile};
    if (fd < 0) return failure(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved before close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        return failure(error);
    }
    char head[kScreenHeadBytes];
    std::size_t got = 0;
    // One read may return fewer bytes than asked for, so it repeats until the head is full or the
    // file ends. A signal that interrupts the read just causes another try.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure(error);
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    // The file may have grown since fstat, so the size passed on is at least the number of bytes
    // read.
    return checkScreen(std::string_view(head, got), std::max<std::uint64_t>(std::uint64_t(st.st_size), got));
}

std::string describeScreen(const ScreenCheck& check) {
    if (!check.showable()) {
        std::string text = "Windows cannot show it: ";
        for (std::size_t i = 0; i < check.problems.size(); ++i) text += (i ? "; " : "") + check.problems[i];
        return text;
    }
    if (!check.animated()) return "Windows can show it; not animated";
    // With firstCycling at 236 this tells of 20 entries, 236 to 255.
    return "Windows can show it; animated, " + std::to_string(check.cyclingEntries()) + " palette entries cycle (" +
           std::to_string(check.firstCycling) + " to 255)";
}

}  // namespace vistrel
