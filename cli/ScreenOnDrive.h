#pragma once
// A screen file of the library or an installed one, found and checked
// through its drive, whatever kind of drive it is on.

#include <cstdint>
#include <optional>
#include <string>

#include "library/ScreenCheck.h"
#include "platform/fs/FileSystem.h"

namespace vistrel::cli {

struct ScreenOnDrive {
    std::uint64_t size = 0;
    fs::Result<ScreenCheck> check;  // whether Windows can show it, or why it could not be read
};

// Nothing when there is no such file (a hidden one counts).
std::optional<ScreenOnDrive> screenOnDrive(const fs::FileSystem& fs, const std::string& path);

}  // namespace vistrel::cli
