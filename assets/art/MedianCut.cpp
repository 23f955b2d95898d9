/*
 * Reduces a list of pixels to a small palette. The pixels are first counted per distinct colour,
 * and the colours then live in one vector that the boxes divide among themselves as neighbouring
 * iterator ranges. Splitting a box only reorders entries inside its own range, so the other boxes
 * stay valid as long as the vector does not grow. Each final box gives one palette colour.
 */
#include "assets/art/MedianCut.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace vistrel::art {

namespace {

struct Entry {
    std::array<int, 3> channels;
    std::size_t count;
};

using Iter = std::vector<Entry>::iterator;

struct Box {
    Iter begin, end;
    int widest = 0;  // channel with the largest spread
    int spread = 0;
    std::size_t pixels = 0;
};

// The range must not be empty, since the extremes are dereferenced. With equal spreads the earlier
// channel wins.
Box makeBox(Iter begin, Iter end) {
    Box box{begin, end};
    for (auto it = begin; it != end; ++it)
        box.pixels += it->count;
    for (int c = 0; c < 3; ++c) {
        const auto [low, high] = std::minmax_element(
            begin, end, [c](const Entry& a, const Entry& b) { return a.channels[c] < b.channels[c]; });
        const int spread = high->channels[c] - low->channels[c];
        if (spread > box.spread) {
            box.spread = spread;
            box.widest = c;
        }
    }
    return box;
}

Rgb average(const Box& box) {
    std::array<std::size_t, 3> sums{};
    for (auto it = box.begin; it != box.end; ++it)
        for (int c = 0; c < 3; ++c)
            sums[c] += static_cast<std::size_t>(it->channels[c]) * it->count;
    const std::size_t total = box.pixels;
    // Adding half the total rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
    auto mean = [&](int c) { return static_cast<std::uint8_t>((sums[c] + total / 2) / total); };
    return {mean(0), mean(1), mean(2)};
}

}  // namespace

std::vector<Rgb> medianCutPalette(std::span<const Rgb> pixels, std::size_t maxColours) {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (const Rgb& p : pixels)
        ++counts[(std::uint32_t{p.red} << 16) | (std::uint32_t{p.green} << 8) | p.blue];

    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (const auto& [key, count] : counts)
        entries.push_back({{int(key >> 16), int((key >> 8) & 0xff), int(key & 0xff)}, count});

    // No pixels or a limit of 0 leaves this empty, and so the palette too.
    std::vector<Box> boxes;
    if (!entries.empty() && maxColours > 0)
        boxes.push_back(makeBox(entries.begin(), entries.end()));
    while (boxes.size() < maxColours) {
        // Wide boxes that cover many pixels go first, so large smooth areas such as
        // a sky get enough shades.
        const auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return double(a.spread) * double(a.pixels) < double(b.spread) * double(b.pixels);
        });
        if (widest == boxes.end() || widest->spread == 0)
            break;  // every box holds a single colour
        // A copy, because the element is overwritten below and push_back may move the vector while
        // the old end is still needed.
        const Box box = *widest;
        const int c = box.widest;
        std::sort(box.begin, box.end,
                  [c](const Entry& a, const Entry& b) { return a.channels[c] < b.channels[c]; });

        // Split where half the pixels lie on each side, keeping both halves non-empty.
        const std::size_t total = box.pixels;
        // Counts 1, 1, 6 have a half of 4: the cut runs on to the end and is moved back by one,
        // giving {1, 1} and {6}. A spread above 0 guarantees at least two entries.
        std::size_t seen = 0;
        auto cut = box.begin;
        while (cut + 1 != box.end && (seen += cut->count) < total / 2)
            ++cut;
        ++cut;
        if (cut == box.end)
            --cut;
        *widest = makeBox(box.begin, cut);
        boxes.push_back(makeBox(cut, box.end));
    }

    std::vector<Rgb> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes)
        palette.push_back(average(box));
    return palette;
}

}  // namespace vistrel::art
