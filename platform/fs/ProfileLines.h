#pragma once
// The lines of a Windows profile (INI) text, as the profile functions read
// them and as an editor of one that keeps every other byte in place needs
// them: each line's text and where it lies, section headers and key lines.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vistrel::fs {

struct ProfileLine {
    std::string_view body;  // without its line end
    std::size_t begin = 0;  // offset of the line in the text
    std::size_t end = 0;    // offset just past its line end
};

// The length of the UTF-8 byte order mark text starts with, if any: editors
// put one before the first line; it belongs to no line.
std::size_t byteOrderMarkLength(std::string_view text);

// The lines of text, after its byte order mark; LF, CRLF and a lone CR end
// one, as files from any system may hold.
std::vector<ProfileLine> profileLines(std::string_view text);

// s without the spaces and tabs around it.
std::string_view trimBlanks(std::string_view s);

// The section name of a "[Name]" line, or nullopt for any other line.
std::optional<std::string_view> profileSectionName(std::string_view line);

struct ProfileKeyLine {
    std::string_view key;
    std::string_view value;
};
// The key and value of a "Key=Value" line; nothing for a comment or any other line.
std::optional<ProfileKeyLine> profileKeyLine(std::string_view line);

// The line end text uses, by its first line; otherwise.
std::string_view lineEndOf(std::string_view text, std::string_view otherwise);

}  // namespace vistrel::fs
