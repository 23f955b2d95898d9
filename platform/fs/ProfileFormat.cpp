#include "platform/fs/ProfileFormat.h"

#include <algorithm>

#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

struct Line {
    std::string_view body;  // without its line end
    std::size_t begin = 0;  // offset of the line in the text
    std::size_t end = 0;    // offset just past its line end
};

// A UTF-8 byte order mark, as editors put before the first line; it belongs
// to no line and is kept where it is when the file is written.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t markLength(std::string_view text) { return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; }

// Splits on LF, CRLF and a lone CR, as files from any system may hold.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = markLength(text);
    while (pos < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", pos);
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

std::string_view trim(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The section name of a "[Name]" line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = trim(line.substr(0, eq));
    if (key.empty() || key.front() == ';') return std::nullopt;
    return KeyLine{key, trim(line.substr(eq + 1))};
}

// Calls visit(line, key line) for every key line of the first section named section.
template <class Visit>
void forEachKey(const std::vector<Line>& lines, std::string_view section, Visit visit) {
    bool inside = false, seen = false;
    for (const Line& line : lines) {
        if (auto name = sectionName(line.body)) {
            if (inside) return;
            inside = !seen && sameName(*name, section);
            seen = seen || inside;
            continue;
        }
        if (!inside) continue;
        if (auto kv = keyLine(line.body)) {
            if (!visit(line, *kv)) return;
        }
    }
}

std::string_view lineEndOf(std::string_view text) {
    std::size_t pos = text.find_first_of("\r\n");
    if (pos == std::string_view::npos) return "\n";
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

}  // namespace

std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    std::optional<std::string> found;
    forEachKey(splitLines(text), section, [&](const Line&, const KeyLine& kv) {
        if (!sameName(kv.key, key)) return true;
        found = std::string(kv.value);
        return false;
    });
    return found;
}

std::vector<std::pair<std::string, std::string>> profileSection(std::string_view text,
                                                                std::string_view section) {
    std::vector<std::pair<std::string, std::string>> pairs;
    forEachKey(splitLines(text), section, [&](const Line&, const KeyLine& kv) {
        bool known = std::any_of(pairs.begin(), pairs.end(),
                                 [&](const auto& p) { return sameName(p.first, kv.key); });
        if (!known) pairs.emplace_back(std::string(kv.key), std::string(kv.value));
        return true;
    });
    return pairs;
}

std::string withProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::optional<std::string_view> value) {
    const std::vector<Line> lines = splitLines(text);
    const std::string_view eol = lineEndOf(text);
    auto keyText = [&] {
        std::string s(key);
        s += '=';
        s += *value;
        return s;
    };

    // Where the section starts and ends, and the lines that hold the key.
    std::optional<std::size_t> header;
    std::size_t sectionEnd = 0;  // offset just past the section's last non-blank line
    std::vector<const Line*> keyLines;
    bool inside = false;
    for (const Line& line : lines) {
        if (auto name = sectionName(line.body)) {
            if (inside) break;
            if (!header && sameName(*name, section)) {
                header = line.begin;
                sectionEnd = line.end;
                inside = true;
            }
            continue;
        }
        if (!inside) continue;
        if (!trim(line.body).empty()) sectionEnd = line.end;
        if (auto kv = keyLine(line.body); kv && sameName(kv->key, key)) keyLines.push_back(&line);
    }

    std::string out;
    if (!header) {
        if (!value) return std::string(text);
        out = text;
        if (out.size() > markLength(text) && out.back() != '\n' && out.back() != '\r') out += eol;
        out += '[';
        out += section;
        out += ']';
        out += eol;
        out += keyText();
        out += eol;
        return out;
    }

    if (!keyLines.empty()) {
        // Replace the first occurrence, drop any duplicates of the key.
        std::size_t pos = 0;
        for (std::size_t i = 0; i < keyLines.size(); ++i) {
            const Line& line = *keyLines[i];
            out.append(text.substr(pos, line.begin - pos));
            if (i == 0 && value) {
                out += keyText();
                out.append(text.substr(line.begin + line.body.size(), line.end - line.begin - line.body.size()));
            }
            pos = line.end;
        }
        out.append(text.substr(pos));
        return out;
    }

    if (!value) return std::string(text);
    out.append(text.substr(0, sectionEnd));
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += keyText();
    out += eol;
    out.append(text.substr(sectionEnd));
    return out;
}

}  // namespace vistrel::fs
