#pragma once
// Generated screens for test fixtures: valid 256-colour BMPs that differ per seed.

#include <string>

namespace vistrel::art {

// An 8-bit BMP of gradients, stripes and shapes picked by `seed`. The same seed
// always gives the same bytes; two seeds never do (the seed's bits are also drawn
// as a bar code along the top row). Throws std::invalid_argument for a size
// that is not positive.
std::string sampleScreenBmp(unsigned seed, int width = 320, int height = 400);

}  // namespace vistrel::art
