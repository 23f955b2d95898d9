/*
 * Turns a seed into a complete BMP file. One generator supplies the palette, the pattern with its
 * measurements and then the rectangles, so the order of the draws is part of the result: an added
 * or moved draw changes the picture for existing seeds. The pixels are palette indices painted in
 * layers, background first, and the last layer writes the seed itself into the top row.
 */
#include "assets/art/SampleScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "assets/art/Bmp.h"

namespace vistrel::art {

namespace {

// Works in int, so falling channels are fine too: from 200 to 100, step 64 of 128 gives 150. Step
// 0 returns `a` and step `steps` returns `b`.
Rgb mix(Rgb a, Rgb b, int step, int steps) {
    auto channel = [&](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(from + (to - from) * step / steps);
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

// A smooth ramp through three colours, so neighbouring indices look alike.
Palette rampPalette(std::mt19937& random) {
    auto colour = [&] {
        // Braces evaluate their items from left to right, so red, green and blue always take the
        // draws in the same order.
        return Rgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                   static_cast<std::uint8_t>(random())};
    };
    const Rgb first = colour(), middle = colour();
    Rgb last = colour();
    // Flipping the top bit moves red by 128, so the two end colours surely differ.
    if (last == first)  // the seed's bar code is drawn in the first and last colour
        last.red ^= 0x80;
    Palette palette;
    for (int i = 0; i < 128; ++i) {
        // The first half stops one step short of the middle colour, which index 128 then holds;
        // the divisor 127 makes index 255 exactly the last colour.
        palette[i] = mix(first, middle, i, 128);
        palette[128 + i] = mix(middle, last, i, 127);
    }
    return palette;
}

}  // namespace

std::string sampleScreenBmp(unsigned seed, int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("sample screen size must be positive");
    std::mt19937 random(seed);
    const Palette palette = rampPalette(random);
    const int pattern = static_cast<int>(random() % 4);
    // From 8 to 47, so the divisions by it below never meet zero.
    const int period = 8 + static_cast<int>(random() % 40);
    const int cx = static_cast<int>(random() % static_cast<unsigned>(width));
    const int cy = static_cast<int>(random() % static_cast<unsigned>(height));

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int value = 0;
            switch (pattern) {
            case 0:  // vertical gradient with bands
                value = y * 256 / height + ((y / period) % 2) * 16;
                break;
            case 1:  // diagonal stripes
                value = ((x + y) / period) * 37 + x * 64 / width;
                break;
            case 2:  // rings round a point
                value = static_cast<int>(std::hypot(x - cx, y - cy)) * 256 / period / 4;
                break;
            default:  // checkerboard over a horizontal gradient
                value = x * 256 / width + ((x / period + y / period) % 2) * 96;
                break;
            }
            // Values above 255 wrap round the palette: 271 becomes index 15.
            pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
        }
    }

    // A few filled rectangles on top.
    for (int shape = 0, shapes = 2 + static_cast<int>(random() % 4); shape < shapes; ++shape) {
        const int left = static_cast<int>(random() % static_cast<unsigned>(width));
        const int top = static_cast<int>(random() % static_cast<unsigned>(height));
        // Sides are 10 to 129 pixels long, cut off at the picture's edge.
        const int right = std::min(width, left + 10 + static_cast<int>(random() % 120));
        const int bottom = std::min(height, top + 10 + static_cast<int>(random() % 120));
        const auto index = static_cast<std::uint8_t>(random());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = index;
    }

    // Drawn last so that no rectangle covers it. The lowest bit is leftmost: seed 5 starts 255, 0,
    // 255, 0. A screen narrower than 32 pixels takes just the low bits that fit.
    for (int bit = 0; bit < 32 && bit < width; ++bit)
        pixels[bit] = (seed >> bit) & 1u ? 255 : 0;

    return writeBmp8(width, height, palette, pixels);
}

}  // namespace vistrel::art
