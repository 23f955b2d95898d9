#pragma once
// The Windows profile (INI) format as the profile functions read and write it:
// "[Section]" header lines, "Key=Value" lines, names matched without regard to
// case. Pure text in, text out; reading and writing the file is the caller's job.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel::fs {

// The value of key in section, or nullopt when the section or key is absent.
// Values are the text after the first '=' up to the end of the line, with the
// spaces around them trimmed. Accepts LF, CRLF and CR-only line ends, and a
// UTF-8 byte order mark before the first line.
std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Every key=value pair of section, in file order (first occurrence of a key wins).
std::vector<std::pair<std::string, std::string>> profileSection(std::string_view text,
                                                                std::string_view section);

// text with key in section set to value, or removed when value is nullopt.
// A missing section is appended; a missing key is added at the end of its
// section; every other line is kept as it was, line ends included.
std::string withProfileValue(std::string_view text, std::string_view section,
                             std::string_view key, std::optional<std::string_view> value);

}  // namespace vistrel::fs
