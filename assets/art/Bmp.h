#pragma once
// Windows BMP files with 8 bits per pixel and a 256-entry palette: the format of
// the start-up, shut-down and switch-off screens.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vistrel::art {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, 256>;

// The bytes of a bottom-up BMP file. `pixels` holds width * height palette
// indices, row by row from the top. `firstCycling` goes in the "important
// colours" field, which a start-up screen reads as the first palette entry of
// its animation (0: none). Throws std::invalid_argument when the sizes do not
// fit together.
std::string writeBmp8(int width, int height, const Palette& palette,
                      std::span<const std::uint8_t> pixels, int firstCycling = 0);

struct BmpHeader {
    int width = 0;
    int height = 0;          // positive whatever the row order in the file
    int bitsPerPixel = 0;
    int paletteEntries = 0;  // colours in the palette; 0 in the file means 2^bits
};

// Reads the file and info headers; nullopt when the bytes are not a BMP with a
// BITMAPINFOHEADER (or a later, larger info header).
std::optional<BmpHeader> readBmpHeader(std::string_view bytes);

}  // namespace vistrel::art
