#pragma once
// Files the command line writes on the host: whole or not at all.

#include <filesystem>
#include <optional>
#include <string>

namespace vistrel::cli {

// Writes bytes to a temporary file beside `file` and renames it over `file`
// once complete, so that a reader never sees half a file. The reason when it
// fails, and then `file` is as it was.
std::optional<std::string> writeWholeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace vistrel::cli
