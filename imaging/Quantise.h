#pragma once
// A true-colour picture reduced to a palette of at most 256 colours, with
// dithering, by libimagequant; a picture of no more colours than that keeps
// them exactly, undithered.

#include <QImage>
#include <QList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::imaging {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height palette indices, row by row from the top
    QList<QRgb> palette;               // at most the colours asked for
};

// The picture with at most `colours` colours (2 to 256), or nullopt with a
// reason in `error`.
std::optional<IndexedPicture> quantise(const QImage& picture, int colours, std::string& error);

}  // namespace vistrel::imaging
