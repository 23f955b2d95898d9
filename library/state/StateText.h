#pragma once
// Names of any bytes (a folder name on the host may hold tabs, line breaks or
// '=') kept in line-based text: '%', the characters a format gives a meaning
// and every control character written as %XX, the rest as it is.

#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

std::string escapeText(std::string_view text, std::string_view special);

// The text escapeText gave; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> unescapeText(std::string_view text);

}  // namespace vistrel
