#include "imaging/Resample.h"

#include <dlfcn.h>

#include <cstdlib>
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

// The picture scaled by ImageMagick, with its alpha channel when it has one
// (ImageMagick then weighs colours by it, and picks its filter for such a
// picture as it always does).
QImage viaMagick(const MagickCore& m, const QImage& picture, QSize size) {
    const bool alpha = picture.hasAlphaChannel();
    // Blue, green, red and alpha (or a pad byte) a pixel, rows packed: as
    // ImageMagick reads them, and as Qt keeps them (4 bytes a pixel leave no gap).
    const QImage in = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    ExceptionInfo* exception = m.acquireException();
    QImage out;
    if (Image* image = m.constitute(std::size_t(in.width()), std::size_t(in.height()), alpha ? "BGRA" : "BGRP",
                                    CharPixel, in.constBits(), exception)) {
        if (Image* scaled = m.resize(image, std::size_t(size.width()), std::size_t(size.height()), UndefinedFilter, 1.0,
                                     exception)) {
            // 16 bits a channel, brought to 8 as ImageMagick writes its own pictures.
            std::vector<unsigned short> pixels(std::size_t(size.width()) * 4 * std::size_t(size.height()));
            if (m.exportPixels(scaled, 0, 0, std::size_t(size.width()), std::size_t(size.height()), "RGBA", ShortPixel,
                               pixels.data(), exception)) {
                out = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
                const unsigned short* at = pixels.data();
                for (int y = 0; y < size.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
                    for (int x = 0; x < size.width(); ++x, at += 4)
                        row[x] = qRgba(at[0] / 257, at[1] / 257, at[2] / 257, alpha ? at[3] / 257 : 255);
                }
            }
            m.destroyImage(scaled);
        }
        m.destroyImage(image);
    }
    m.destroyException(exception);
    return out;
}

}  // namespace

bool haveLanczosResize() { return magick().loaded(); }

QImage resampled(const QImage& picture, QSize size) {
    if (picture.size() != size)
        if (const MagickCore& m = magick(); m.loaded())
            if (QImage scaled = viaMagick(m, picture, size); !scaled.isNull()) return scaled;
    // Qt scales a 256-colour picture back into its own colours, dithered: in full colour it does not.
    const QImage full = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32);
    return full.size() == size ? full : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vistrel::imaging
