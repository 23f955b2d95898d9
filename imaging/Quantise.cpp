/*
 * Tries first to index a picture by its own colours, and turns to libimagequant when there is an
 * alpha channel or there are too many colours. Both routes fill the same result: one palette index
 * a pixel, rows packed from the top. On the library route the order of calls matters: the
 * attributes carry the colour limit and speed into the quantising, and its result is then remapped
 * onto the pixels.
 */
#include "imaging/Quantise.h"

#include <libimagequant.h>

#include <memory>
#include <unordered_map>

namespace vistrel::imaging {

namespace {

// libimagequant's handles, each freed by its own function.
template <class T, void (*Free)(T*)>
struct Freed {
    void operator()(T* handle) const { Free(handle); }
};
using Attributes = std::unique_ptr<liq_attr, Freed<liq_attr, liq_attr_destroy>>;
using Image = std::unique_ptr<liq_image, Freed<liq_image, liq_image_destroy>>;
using Result = std::unique_ptr<liq_result, Freed<liq_result, liq_result_destroy>>;

// One step slower than libimagequant's default (and pngquant's): on a
// screen's 128,000 pixels it costs little, and the palette it finds keeps as
// much of every bench picture as pngquant does, or more.
constexpr int kSpeed = 3;
constexpr float kDithering = 1.0f;

// The picture in its own colours when it has no more than `colours`: kept
// exactly, with nothing dithered.
std::optional<IndexedPicture> ownColours(const QImage& picture, int colours) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    IndexedPicture out;
    out.width = rgb.width();
    out.height = rgb.height();
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    std::unordered_map<QRgb, std::uint8_t> index;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The top byte of an RGB32 pixel is no part of its colour; forcing it to 255 gives
            // equal colours one key in the map.
            const QRgb colour = row[x] | 0xFF000000u;
            auto [at, added] = index.try_emplace(colour, std::uint8_t(out.palette.size()));
            if (added) {
                // Tested before the push, so a picture with exactly the permitted number still
                // passes: with 236 allowed, the 237th distinct colour gives up. With 256 allowed,
                // this also returns before an index of 256, wrapped to 0 in its byte, could be
                // used.
                if (out.palette.size() == colours) return std::nullopt;
                out.palette.push_back(colour);
            }
            out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = at->second;
        }
    }
    return out;
}

}  // namespace

std::optional<IndexedPicture> quantise(const QImage& picture, int colours, std::string& error) {
    if (picture.isNull() || colours < 2 || colours > 256) {
        error = "nothing to quantise";
        return std::nullopt;
    }
    // ownColours works without alpha, so a picture with an alpha channel goes to the library
    // however few colours it has.
    if (!picture.hasAlphaChannel())
        if (auto exact = ownColours(picture, colours)) return exact;
    // libimagequant reads red, green, blue and alpha bytes, rows packed.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    // The library keeps these row pointers instead of copying the pixels. Both rgba and rows must
    // outlive image, which their earlier declaration ensures.
    std::vector<const uchar*> rows(std::size_t(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) rows[std::size_t(y)] = rgba.constScanLine(y);

    Attributes attributes(liq_attr_create());
    if (!attributes) {
        error = "out of memory";
        return std::nullopt;
    }
    liq_set_max_colors(attributes.get(), colours);
    liq_set_speed(attributes.get(), kSpeed);
    Image image(liq_image_create_rgba_rows(attributes.get(), const_cast<void* const*>(
                                                                 reinterpret_cast<const void* const*>(rows.data())),
                                           rgba.width(), rgba.height(), 0));
    if (!image) {
        error = "the picture cannot be quantised";
        return std::nullopt;
    }
    liq_result* quantised = nullptr;
    if (liq_image_quantize(image.get(), attributes.get(), &quantised) != LIQ_OK || !quantised) {
        error = "the picture cannot be quantised";
        return std::nullopt;
    }
    Result result(quantised);
    // The remapping below applies this level, so it has to be set first.
    liq_set_dithering_level(result.get(), kDithering);

    IndexedPicture out;
    out.width = rgba.width();
    out.height = rgba.height();
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    if (liq_write_remapped_image(result.get(), image.get(), out.pixels.data(), out.pixels.size()) != LIQ_OK) {
        error = "the picture cannot be quantised";
        return std::nullopt;
    }
    // Fetched after the remapping, which may still adjust the colours. The palette belongs to
    // result, so its entries are copied out, as opaque colours, before result is freed.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        out.palette.push_back(qRgb(palette->entries[i].r, palette->entries[i].g, palette->entries[i].b));
    return out;
}

}  // namespace vistrel::imaging
