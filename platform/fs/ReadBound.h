#pragma once
// How much of a file Vistrel reads whole into memory, the same on every kind
// of drive.

#include <cstdint>
#include <string>

namespace vistrel::fs {

// Larger than any screen or picture Vistrel reads: a file past it is never
// read whole into memory (it is still copied byte for byte).
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t(64) << 20;

// Why a file past that bound is not read, on every kind of drive.
inline std::string tooLargeToRead() {
    return "the file is larger than any screen or picture (over " + std::to_string(kMaxReadBytes >> 20) + " MB)";
}

}  // namespace vistrel::fs
