#include "library/MsDosSys.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/fs/ProfileFormat.h"
#include "platform/text/Ascii.h"

namespace vistrel {
namespace {

struct Line {
    std::string_view body;  // without its line end
    std::size_t begin = 0;
    std::size_t end = 0;    // just past its line end
};

// Lines as the profile format reads them: LF, CRLF and a lone CR end one.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines.push_back({text.substr(pos), pos, text.size()});
            break;
        }
        std::size_t next = stop + 1;
        if (text[stop] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({text.substr(pos, stop - pos), pos, next});
        pos = next;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// The key of a "Key=Value" line; nothing for a comment or any other line.
std::optional<std::string_view> keyOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = trim(line.substr(0, eq));
    if (key.empty() || key.front() == ';') return std::nullopt;
    return key;
}

// The line end the file uses; MSDOS.SYS is written with CR LF.
std::string_view lineEndOf(std::string_view text) {
    const std::size_t pos = text.find_first_of("\r\n");
    if (pos == std::string_view::npos) return "\r\n";
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

// Windows writes MSDOS.SYS as a text file of a few kilobytes; the DOS
// before it kept its kernel under that name.
constexpr std::size_t kMsDosSysLimit = 64 * 1024;

constexpr std::string_view kOptions = "Options";
constexpr std::string_view kLogo = "Logo";

}  // namespace

bool isWindowsMsDosSys(std::string_view msdosSys) {
    return msdosSys.size() <= kMsDosSysLimit && fs::profileValue(msdosSys, "Paths", "WinDir").has_value();
}

bool startupScreenOff(std::string_view msdosSys) {
    const std::optional<std::string> value = fs::profileValue(msdosSys, kOptions, kLogo);
    return value && !value->empty() && std::all_of(value->begin(), value->end(), [](char c) { return c == '0'; });
}

std::string winVerOf(std::string_view msdosSys) {
    return fs::profileValue(msdosSys, kOptions, "WinVer").value_or("");
}

std::string withStartupScreen(std::string_view msdosSys, bool on) {
    const std::vector<Line> lines = splitLines(msdosSys);
    // The first [Options], as the profile format reads it: its header, its
    // Logo= lines and its last setting of any kind.
    std::optional<std::size_t> header, lastSetting;
    std::vector<std::size_t> logoLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].body)) {
            if (header) break;
            if (text::sameName(*name, kOptions)) header = i;
            continue;
        }
        if (!header) continue;
        const std::optional<std::string_view> key = keyOf(lines[i].body);
        if (!key) continue;
        lastSetting = i;
        if (text::sameName(*key, kLogo)) logoLines.push_back(i);
    }

    const std::string_view digit = on ? "1" : "0";
    std::string out(msdosSys);
    if (!logoLines.empty()) {
        // From the last, so that the offsets of the earlier ones stay right.
        for (auto it = logoLines.rbegin(); it != logoLines.rend(); ++it) {
            const Line& line = lines[*it];
            const std::size_t eq = line.body.find('=');
            std::size_t from = eq + 1, to = line.body.size();
            while (from < to && isBlank(line.body[from])) ++from;
            while (to > from && isBlank(line.body[to - 1])) --to;
            out.replace(line.begin + from, to - from, digit);
        }
        return out;
    }
    if (on) return out;

    const std::string_view eol = lineEndOf(msdosSys);
    if (header) {
        const Line& after = lines[lastSetting.value_or(*header)];
        const bool ended = after.end > after.begin + after.body.size();
        if (ended) out.insert(after.end, std::string("Logo=0") + std::string(eol));
        else out.insert(after.end, std::string(eol) + "Logo=0");
        return out;
    }
    // A DOS end-of-file mark stays the last byte.
    std::string end;
    if (!out.empty() && out.back() == '\x1a') {
        end = "\x1a";
        out.pop_back();
    }
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += "[Options]";
    out += eol;
    out += "Logo=0";
    out += eol;
    return out + end;
}

}  // namespace vistrel
