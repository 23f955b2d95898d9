#pragma once
// Scaling a picture for a screen with ImageMagick's resize: a Lanczos filter
// when a picture is made smaller (a Mitchell filter when larger), the
// resampler the best free tools use. Qt's smooth scaling averages areas and
// leaves a scaled photograph visibly softer. ImageMagick's library is loaded
// the first time a picture is scaled, so that no program pays for it at
// start (it brings two dozen libraries); where it cannot be loaded, Qt's
// smooth scaling stands in.

#include <QImage>
#include <QSize>

namespace vistrel::imaging {

// A large picture is scaled in up to this many bands of rows at once, each
// on a thread of its own: the same pixels as scaled whole, sooner.
inline constexpr int kMostBands = 4;

// picture (any format) at size, in full colour; transparent where it was.
QImage resampled(const QImage& picture, QSize size, int mostBands = kMostBands);

// Whether ImageMagick's library is there to scale with.
bool haveLanczosResize();

}  // namespace vistrel::imaging
