#include "cli/ScreenOnDrive.h"

#include <filesystem>
#include <system_error>

namespace vistrel::cli {

std::optional<ScreenOnDrive> screenOnDrive(const fs::FileSystem& fs, const std::string& path) {
    if (!fs.exists(path, fs::Filter::Hidden)) return std::nullopt;
    // A host file is checked by its head and size alone; a file on a disk
    // image has no host path and is read whole.
    if (auto host = fs.hostPath(path)) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(*host, ec);
        return ScreenOnDrive{ec ? 0 : size, checkScreenFile(*host)};
    }
    const fs::Result<std::string> bytes = fs.readFile(path);
    if (!bytes) return ScreenOnDrive{0, bytes.error()};
    return ScreenOnDrive{bytes->size(), checkScreen(*bytes, bytes->size())};
}

}  // namespace vistrel::cli
