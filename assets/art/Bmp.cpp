/*
 * Builds an 8-bit BMP in a string, one byte at a time, and reads the main fields back from the
 * headers of one. Both directions spell out the little-endian byte order themselves, so the result
 * does not depend on the host's own order or on struct padding. The writer checks its sizes before
 * it emits anything, then appends file header, info header, palette and rows in that fixed order,
 * because the offsets in the headers count on it.
 */
#include "assets/art/Bmp.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace vistrel::art {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = 256 * 4;

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// Starts at the highest byte, so the bytes 78 56 34 12 (hex) give 0x12345678. There is no bounds
// check: the caller must know that `at + size` lies within the bytes.
std::uint32_t get(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

std::string writeBmp8(int width, int height, const Palette& palette,
                      std::span<const std::uint8_t> pixels, int firstCycling) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("BMP size must be positive");
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (pixels.size() != w * h)
        throw std::invalid_argument("BMP pixel count does not match its size");

    // BMP rows are padded to a multiple of four bytes: a width of 318 gives 321 / 4 * 4 = 320, so
    // two zero bytes follow each row.
    const std::size_t stride = (w + 3) / 4 * 4;
    // 14 + 40 + 1024 = 1078.
    const std::size_t dataOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
    const std::size_t imageSize = stride * h;

    std::string out;
    out.reserve(dataOffset + imageSize);
    out += "BM";
    put32(out, static_cast<std::uint32_t>(dataOffset + imageSize));
    put32(out, 0);  // two reserved words
    put32(out, static_cast<std::uint32_t>(dataOffset));

    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);  // planes
    put16(out, 8);  // bits per pixel
    put32(out, 0);  // BI_RGB, no compression
    put32(out, static_cast<std::uint32_t>(imageSize));
    put32(out, 2835);  // 72 dpi, as pixels per metre
    put32(out, 2835);
    put32(out, 256);   // colours used
    put32(out, static_cast<std::uint32_t>(firstCycling));

    // Palette entries are stored blue first, with a reserved fourth byte.
    for (const Rgb& c : palette) {
        out += static_cast<char>(c.blue);
        out += static_cast<char>(c.green);
        out += static_cast<char>(c.red);
        out += '\0';
    }

    // The file holds the bottom row first. The test comes before the decrement, so the unsigned
    // counter stops after row 0 instead of wrapping.
    for (std::size_t row = h; row-- > 0;) {
        const auto line = pixels.subspan(row * w, w);
        out.append(reinterpret_cast<const char*>(line.data()), line.size());
        out.append(stride - w, '\0');
    }
    return out;
}

std::optional<BmpHeader> readBmpHeader(std::string_view bytes) {
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || bytes.substr(0, 2) != "BM")
        return std::nullopt;
    // The older 12-byte info header keeps its sizes in 16-bit fields, so the offsets below would
    // not fit it.
    if (get(bytes, kFileHeaderSize, 4) < kInfoHeaderSize)
        return std::nullopt;
    BmpHeader header;
    header.width = static_cast<std::int32_t>(get(bytes, kFileHeaderSize + 4, 4));
    // A negative height marks top-down rows.
    const auto height = static_cast<std::int32_t>(get(bytes, kFileHeaderSize + 8, 4));
    // The positive value of INT32_MIN does not fit in an int, so std::abs must not see it.
    header.height = height == INT32_MIN ? INT32_MAX : std::abs(height);
    header.bitsPerPixel = static_cast<int>(get(bytes, kFileHeaderSize + 14, 2));
    header.paletteEntries = static_cast<int>(get(bytes, kFileHeaderSize + 32, 4));
    // For 8 bits a stored 0 becomes 1 << 8 = 256; above 8 bits it stays 0.
    if (header.paletteEntries == 0 && header.bitsPerPixel <= 8)
        header.paletteEntries = 1 << header.bitsPerPixel;
    return header;
}

}  // namespace vistrel::art
