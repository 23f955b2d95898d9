#pragma once
// Reading other programs' settings files, which may be anything: small
// text read whole (a file too large to be settings is not read), the
// "key = value" lines of the formats without sections, and the paths they
// hold made absolute.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel::finder {

// The text of a settings file; "" when it is not there, cannot be read or
// is larger than any settings file (1 MiB).
std::string readSettingsText(const std::filesystem::path& file);

// The regular files directly in folder whose names end in suffix (letter
// case ignored; "" for every file), in name order.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder, std::string_view suffix);

// The "key = value" lines before the first "[section]" line, keys and
// values trimmed, a value's surrounding double quotes taken off.
std::vector<std::pair<std::string, std::string>> keyValueLines(std::string_view text);

// A path from a settings file: "~/x" below home, a relative one below
// folder; lexically normal. Empty for an empty text.
std::filesystem::path settingsPath(const std::string& text, const std::filesystem::path& folder,
                                   const std::filesystem::path& home);

// Whether name ends in suffix, letter case ignored.
bool endsWithNoCase(std::string_view name, std::string_view suffix);

}  // namespace vistrel::finder
