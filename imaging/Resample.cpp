#include "imaging/Resample.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

// Declarations only: the library itself is opened at run time.
#include <magick/MagickCore.h>

namespace vistrel::imaging {

namespace {

// The few functions of ImageMagick's core library that scale pixels in memory.
struct MagickCore {
    decltype(&::MagickCoreGenesis) genesis = nullptr;
    decltype(&::AcquireExceptionInfo) acquireException = nullptr;
    decltype(&::DestroyExceptionInfo) destroyException = nullptr;
    decltype(&::ConstituteImage) constitute = nullptr;
    decltype(&::ResizeImage) resize = nullptr;
    decltype(&::ExportImagePixels) exportPixels = nullptr;
    decltype(&::DestroyImage) destroyImage = nullptr;

    bool loaded() const { return destroyImage != nullptr; }
};

template <class F>
bool find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

MagickCore load() {
    MagickCore m;
    // Its threads sleep while they wait rather than spin: a conversion is one
    // short piece of work, on a machine that has other work to do.
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    void* library = dlopen(VISTREL_MAGICKCORE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) return m;
    MagickCore found;
    if (find(library, "MagickCoreGenesis", found.genesis) && find(library, "AcquireExceptionInfo", found.acquireException) &&
        find(library, "DestroyExceptionInfo", found.destroyException) &&
        find(library, "ConstituteImage", found.constitute) && find(library, "ResizeImage", found.resize) &&
        find(library, "ExportImagePixels", found.exportPixels) && find(library, "DestroyImage", found.destroyImage)) {
        // No signal handlers of its own in our programs.
        found.genesis(nullptr, MagickFalse);
        return found;
    }
    dlclose(library);
    return m;
}

const MagickCore& magick() {
    static const MagickCore loaded = load();
    return loaded;
}

// A run of the scaled picture's rows, [begin, end), and the run of the
// picture's rows it is scaled from alone, [from, to): the rows its filter
// reaches with a margin to spare, so that the run comes out as it does when
// the whole picture is scaled at once.
struct Band {
    int begin = 0, end = 0;
    int from = 0, to = 0;
};

// ImageMagick scales on one thread: a large picture is scaled in bands of
// rows at once, each on a thread of its own. A band's rows map onto the
// picture's as the whole picture's do only where its first row and the
// picture row it starts from are in the same ratio as the two heights, so
// bands begin at multiples of the smallest such step; a picture with no such
// step short enough is scaled whole.
constexpr int kLeastBandRows = 48;  // of the scaled picture: fewer cost more to start a thread for

std::vector<Band> bandsOf(int rows, int sourceRows, int mostBands) {
    const int common = std::gcd(rows, sourceRows);
    const int step = rows / common, sourceStep = sourceRows / common;
    // The filter reaches three of its widths to either side (Lanczos; Mitchell's two), one
    // width being a picture row or, when it is made smaller, the rows one scaled row stands for.
    const double reach = 3.0 * std::max(1.0, double(sourceRows) / rows) + 2.0;
    const int margin = int(std::ceil(reach / sourceStep));  // in steps
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = std::min<int>({mostBands, int(cores), rows / kLeastBandRows, (rows / step) / (2 * margin + 1)});
    if (bands < 2) return {{0, rows, 0, sourceRows}};
    std::vector<Band> out;
    const int steps = rows / step;
    for (int k = 0; k < bands; ++k) {
        const int first = steps * k / bands, last = steps * (k + 1) / bands;  // in steps
        Band band;
        band.begin = first * step;
        band.end = k + 1 == bands ? rows : last * step;
        band.from = std::max(first - margin, 0) * sourceStep;
        band.to = k + 1 == bands ? sourceRows : std::min(last + margin, steps) * sourceStep;
        out.push_back(band);
    }
    return out;
}

// Rows [band.from, band.to) of in, packed, scaled as the whole picture is to
// size, rows [band.begin, band.end) of the result written into the rows of
// out, bytesPerLine apart.
bool scaleBand(const MagickCore& m, const QImage& in, QSize size, const Band& band, uchar* out, qsizetype bytesPerLine) {
    const bool alpha = in.hasAlphaChannel();
    const int sourceRows = in.height();
    // The band's own scaled height: its rows in the same ratio to its source as the whole's.
    const int bandRows = int(std::lround(double(band.to - band.from) * size.height() / sourceRows));
    const int first = int(std::lround(double(band.from) * size.height() / sourceRows));
    bool done = false;
    ExceptionInfo* exception = m.acquireException();
    if (Image* image = m.constitute(std::size_t(in.width()), std::size_t(band.to - band.from), alpha ? "BGRA" : "BGRP",
                                    CharPixel, in.constScanLine(band.from), exception)) {
        if (Image* scaled = m.resize(image, std::size_t(size.width()), std::size_t(bandRows), UndefinedFilter, 1.0,
                                     exception)) {
            // 16 bits a channel, brought to 8 as ImageMagick writes its own pictures.
            const int rows = band.end - band.begin;
            std::vector<unsigned short> pixels(std::size_t(size.width()) * 4 * std::size_t(rows));
            if (m.exportPixels(scaled, 0, band.begin - first, std::size_t(size.width()), std::size_t(rows), "RGBA",
                               ShortPixel, pixels.data(), exception)) {
                const unsigned short* at = pixels.data();
                for (int y = band.begin; y < band.end; ++y) {
                    auto* row = reinterpret_cast<QRgb*>(out + y * bytesPerLine);
                    for (int x = 0; x < size.width(); ++x, at += 4)
                        row[x] = qRgba(at[0] / 257, at[1] / 257, at[2] / 257, alpha ? at[3] / 257 : 255);
                }
                done = true;
            }
            m.destroyImage(scaled);
        }
        m.destroyImage(image);
    }
    m.destroyException(exception);
    return done;
}

// The picture scaled by ImageMagick, with its alpha channel when it has one
// (ImageMagick then weighs colours by it, and picks its filter for such a
// picture as it always does).
QImage viaMagick(const MagickCore& m, const QImage& picture, QSize size, int mostBands) {
    const bool alpha = picture.hasAlphaChannel();
    // Blue, green, red and alpha (or a pad byte) a pixel, rows packed: as
    // ImageMagick reads them, and as Qt keeps them (4 bytes a pixel leave no gap).
    const QImage in = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage out(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const std::vector<Band> bands = bandsOf(size.height(), in.height(), mostBands);
    // Each band writes rows of its own.
    uchar* const rows = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    std::vector<std::future<bool>> others;
    for (std::size_t k = 1; k < bands.size(); ++k) {
        const auto scale = [&, k] { return scaleBand(m, in, size, bands[k], rows, bytesPerLine); };
        try {
            others.push_back(std::async(std::launch::async, scale));
        } catch (const std::system_error&) {
            others.push_back(std::async(std::launch::deferred, scale));  // no thread to be had: scaled on this one
        }
    }
    bool done = scaleBand(m, in, size, bands[0], rows, bytesPerLine);
    for (std::future<bool>& other : others) done = other.get() && done;
    return done ? out : QImage();
}

}  // namespace

bool haveLanczosResize() { return magick().loaded(); }

QImage resampled(const QImage& picture, QSize size, int mostBands) {
    if (picture.size() != size)
        if (const MagickCore& m = magick(); m.loaded())
            if (QImage scaled = viaMagick(m, picture, size, std::max(mostBands, 1)); !scaled.isNull()) return scaled;
    // Qt scales a 256-colour picture back into its own colours, dithered: in full colour it does not.
    const QImage full = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32);
    return full.size() == size ? full : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vistrel::imaging
