#include "platform/fs/image/ImageArgs.h"

#include <cerrno>
#include <cstring>

namespace vistrel::fs {

std::string mtoolsLookup(std::string_view path) {
    std::string out = "::";
    for (char c : path) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string mtoolsNew(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return mtoolsLookup(path.substr(0, slash)) + "/" + std::string(path.substr(slash + 1));
}

Error toolError(const Place& place, const ToolRun& run) {
    const std::string reason = run.reason();
    const bool full = reason.find("Disk full") != std::string::npos || reason.find("No free") != std::string::npos;
    return place.error(full ? ErrorCode::NoSpace : ErrorCode::IoError, reason);
}

Error missingError(const Place& place) { return place.error(ErrorCode::NotFound, std::strerror(ENOENT)); }

}  // namespace vistrel::fs
