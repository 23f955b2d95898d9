/*
 * Turns WinVer= text into a product name, and a version into words for display. versionName relies
 * on numbers to split the text completely, so a malformed value gives the same "" as an unknown
 * one. versionText still shows the raw value beside "unknown" then.
 */
#include "library/WindowsVersion.h"

#include <charconv>
#include <optional>
#include <vector>

#include "platform/fs/ShownText.h"

namespace vistrel {
namespace {

// "4.10.2222" as its numbers; two or three of them, nothing else.
std::optional<std::vector<int>> numbers(std::string_view text) {
    std::vector<int> parts;
    while (true) {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // An empty piece, as in "4..10" or after the last dot of "4.10.", fails here, and so does
        // a number too large for int.
        if (ec != std::errc() || end == text.data()) return std::nullopt;
        parts.push_back(value);
        text.remove_prefix(std::size_t(end - text.data()));
        if (text.empty()) break;
        if (text.front() != '.') return std::nullopt;
        text.remove_prefix(1);
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    return parts;
}

}  // namespace

std::string versionName(std::string_view winVer) {
    const auto parts = numbers(winVer);
    if (!parts || (*parts)[0] != 4) return "";
    const int minor = (*parts)[1];
    // A missing build counts as 0, the earliest: "4.10" gives "Windows 98", while "4.10.2222"
    // gives "Windows 98 SE".
    const int build = parts->size() > 2 ? (*parts)[2] : 0;
    switch (minor) {
        case 0: return build < 1111 ? "Windows 95" : "Windows 95 OSR2";
        case 3: return "Windows 95 OSR2";
        case 10: return build < 2222 ? "Windows 98" : "Windows 98 SE";
        case 90: return "Windows ME";
        default: return "";
    }
}

std::string versionText(const WindowsVersion& version) {
    if (version.winVer.empty()) return version.name.empty() ? "unknown" : version.name + " (by its files)";
    const std::string winVer = "WinVer=" + fs::escapedText(version.winVer);
    return (version.name.empty() ? "unknown" : version.name) + " (" + winVer + ")";
}

}  // namespace vistrel
