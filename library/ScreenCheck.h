#pragma once
// Whether Windows 95 can show a file as its start-up or shut-down screen, and
// why not in plain words. Windows shows only a Windows bitmap of 320 x 400
// pixels, 8 bits a pixel, uncompressed, with a palette. Its "important colours"
// field holds the first palette entry of the start-up animation: that entry up
// to 255 rotate, and 0 means none. Only the header bytes are read, and any
// bytes at all are taken without reading past their end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Result.h"

namespace vistrel {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 400;
// Bytes from the start of a file that the check reads at most: the file
// header and the 40-byte info header.
inline constexpr std::size_t kScreenHeadBytes = 54;
// Offset of the first cycling palette entry (the "important colours" field).
inline constexpr std::size_t kFirstCyclingOffset = 0x32;

struct ScreenCheck {
    // Why Windows cannot show the file ("24 bits per pixel; Windows needs 256
    // colours"); empty when it can.
    std::vector<std::string> problems;
    // The first palette entry that cycles at start-up; 0 for none.
    int firstCycling = 0;

    bool showable() const { return problems.empty(); }
    bool animated() const { return firstCycling > 0; }
    // How many palette entries rotate: firstCycling up to 255.
    int cyclingEntries() const { return animated() ? 256 - firstCycling : 0; }
};

// The check of a file whose first bytes are head (all of it, or at least
// kScreenHeadBytes) and whose whole size is fileSize.
ScreenCheck checkScreen(std::string_view head, std::uint64_t fileSize);

// Reads the head of a host file and checks it.
fs::Result<ScreenCheck> checkScreenFile(const std::filesystem::path& file);

// One line for the user: "Windows can show it; animated, entries 236 to 255
// cycle" or "Windows cannot show it: a PNG picture, not a Windows bitmap".
std::string describeScreen(const ScreenCheck& check);

}  // namespace vistrel
