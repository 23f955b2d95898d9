#pragma once
// Picks a palette for a true-colour picture, so drawn screens keep smooth
// gradients when they are stored with 256 colours.

#include <cstddef>
#include <span>
#include <vector>

#include "assets/art/Bmp.h"

namespace vistrel::art {

// At most `maxColours` colours that represent `pixels` well: the colours
// themselves when there are few enough, otherwise the weighted averages of
// median-cut boxes.
std::vector<Rgb> medianCutPalette(std::span<const Rgb> pixels, std::size_t maxColours = 256);

}  // namespace vistrel::art
