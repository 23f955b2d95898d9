/*
 * Cuts INI text into lines and takes single lines apart without copying. Every view points into
 * the caller's text or fallback, which must outlive it. A line's body goes to the header and key
 * parsers, while its offsets let a caller splice the original text.
 */
#include "platform/fs/ProfileLines.h"

namespace vistrel::fs {

std::size_t byteOrderMarkLength(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

std::vector<ProfileLine> profileLines(std::string_view text) {
    std::vector<ProfileLine> lines;
    // Offsets still count from the start of the text: a mark followed by "[A]\n" gives begin 3,
    // end 7.
    std::size_t pos = byteOrderMarkLength(text);
    while (pos < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines.push_back({text.substr(pos), pos, text.size()});
            break;
        }
        std::size_t next = stop + 1;
        // Takes CRLF as one end; otherwise "a\r\nb" would gain an empty line in the middle.
        if (text[stop] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({text.substr(pos, stop - pos), pos, next});
        pos = next;
    }
    return lines;
}

std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::string_view> profileSectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // The first ']' closes the name and the rest is ignored: "[ A ] x" gives "A".
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimBlanks(line.substr(1, close - 1));
}

std::optional<ProfileKeyLine> profileKeyLine(std::string_view line) {
    // Later '=' signs belong to the value: "a=b=c" gives "a" and "b=c". "[a=b]" would also pass
    // here, so callers test for a header first.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimBlanks(line.substr(0, eq));
    if (key.empty() || key.front() == ';') return std::nullopt;
    return ProfileKeyLine{key, trimBlanks(line.substr(eq + 1))};
}

std::string_view lineEndOf(std::string_view text, std::string_view otherwise) {
    const std::size_t pos = text.find_first_of("\r\n");
    if (pos == std::string_view::npos) return otherwise;
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? "\r\n" : "\r";
    return "\n";
}

}  // namespace vistrel::fs
