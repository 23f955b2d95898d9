/*
 * Escapes a disk image's paths for mtools, gives temporary copies a name that can be read back,
 * and turns a failed tool run into an Error for the place concerned. The writer and the reader of
 * temporary names share one form, so a change to either needs the same change in the other.
 */
#include "platform/fs/image/ImageArgs.h"

#include <cerrno>
#include <cstring>

#include "platform/process/Owner.h"
#include "platform/text/Ascii.h"

namespace vistrel::fs {
namespace {

constexpr std::string_view kTempMark = ".vistrel-";

}  // namespace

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
    // "/A[1]/B[2].TXT" becomes "::/A\[1\]/B[2].TXT"; for a name in the root the folder part is
    // empty and the result begins "::/".
    return mtoolsLookup(path.substr(0, slash)) + "/" + std::string(path.substr(slash + 1));
}

std::string temporaryName(const std::string& target, std::uint64_t size) {
    return target + std::string(kTempMark) + std::to_string(size) + "-" + process::ownerTag() + ".tmp";
}

std::optional<TemporaryCopy> parseTemporary(std::string_view name) {
    if (!name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    // The last mark counts, as a target's own name may hold one. "A.TXT.vistrel-1024-77-5.tmp"
    // gives target "A.TXT", size 1024 and owner "77-5".
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view tail = name.substr(mark + kTempMark.size());
    // "<size>-<pid>-<start>", or "<size>" from before owners were named.
    const std::size_t dash = tail.find('-');
    const std::string_view size = tail.substr(0, dash);
    if (!text::allDigits(size, 12)) return std::nullopt;
    TemporaryCopy copy{std::string(name.substr(0, mark)), std::stoull(std::string(size)), {}};
    if (dash != std::string_view::npos) {
        copy.owner = std::string(tail.substr(dash + 1));
        // A copy whose owner is not gone is no left-over, so it is passed over like an ordinary
        // name.
        if (!process::ownerGone(copy.owner)) return std::nullopt;
    }
    return copy;
}

Error toolError(const Place& place, const ToolStep& step, const ToolRun& run) {
    const std::string reason = Mtools::failure(step, run);
    const bool full = reason.find("Disk full") != std::string::npos || reason.find("No free") != std::string::npos;
    return place.error(full ? ErrorCode::NoSpace : ErrorCode::IoError, reason);
}

Error missingError(const Place& place) { return place.error(ErrorCode::NotFound, std::strerror(ENOENT)); }

}  // namespace vistrel::fs
