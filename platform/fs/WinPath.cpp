/*
 * Reads Windows path text in one pass from left to right, without asking the disk. The drive and a
 * leading backslash settle the anchor first, because the anchor decides what a ".." with nothing
 * before it means. The names are then cut out at the backslashes, resolved and trimmed, and can be
 * put together again as an absolute path.
 */
#include "platform/fs/WinPath.h"

#include <algorithm>

namespace vistrel::fs {
namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Compares with the last character kept, not the last one read, so a run of any length shrinks to
// one.
std::string singleBackslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\\' || out.empty() || out.back() != '\\') out += c;
    return out;
}

std::string_view windowsName(std::string_view name) {
    const std::size_t last = name.find_last_not_of(" .");
    return last == std::string_view::npos ? name : name.substr(0, last + 1);
}

std::optional<WinPath> parseWinPath(std::string_view text, std::string& reason) {
    if (text.empty()) {
        reason = "the path is empty";
        return std::nullopt;
    }
    if (text.find('\0') != std::string_view::npos) {
        reason = "a name holds a NUL character";
        return std::nullopt;
    }
    if (text.find('/') != std::string_view::npos) {
        reason = "a name holds '/', which the host cannot store";
        return std::nullopt;
    }

    WinPath path;
    std::string_view rest = text;
    const bool hasDrive = text.size() >= 2 && isDriveLetter(text[0]) && text[1] == ':';
    if (hasDrive) {
        // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43); this holds only because
        // isDriveLetter has passed the character.
        path.drive = char(text[0] & ~0x20);  // upper case
        rest.remove_prefix(2);
    }
    const bool rooted = !rest.empty() && rest.front() == '\\';
    using A = WinPath::Anchor;
    path.anchor = hasDrive ? (rooted ? A::Absolute : A::DriveRelative) : (rooted ? A::CurrentDrive : A::Relative);
    path.trailingSeparator = !rest.empty() && rest.back() == '\\';

    const bool mayClimb = path.anchor == A::Relative || path.anchor == A::DriveRelative;
    std::size_t pos = 0;
    // After the last name pos is rest.size() + 1, which ends the loop. "C:\a\..\b" pushes a, drops
    // it and pushes b, while "..\..\x" leaves ups at 2 and the one name x.
    while (pos <= rest.size()) {
        std::size_t stop = rest.find('\\', pos);
        if (stop == std::string_view::npos) stop = rest.size();
        std::string_view part = rest.substr(pos, stop - pos);
        pos = stop + 1;
        if (part == "..") {
            if (!path.parts.empty())
                path.parts.pop_back();
            else if (mayClimb)
                ++path.ups;  // resolved against the current directory later
            // a rooted path never climbs above its drive root
            continue;
        }
        // Empty parts come from doubled (or leading/trailing) backslashes: they act as one.
        if (part.empty() || part == ".") continue;
        if (part.find_first_of("*?") == std::string_view::npos) part = windowsName(part);
        path.parts.emplace_back(part);
    }
    return path;
}

std::string joinWinPath(char drive, const std::vector<std::string>& parts) {
    // The root's backslash is already in place, so a separator goes only before the second and
    // later names.
    std::string text{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += '\\';
        text += parts[i];
    }
    return text;
}

}  // namespace vistrel::fs
