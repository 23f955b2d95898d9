#pragma once
// Whole host files read straight into memory, without a stream: the first
// std::ifstream of a process costs more than reading a small file does.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vistrel::fs {

// Everything left to read from the open file descriptor fd, into a string
// sized for sizeHint bytes (one more shows the end) and grown only should the
// file grow meanwhile. Nothing on a failed read, with errno telling why:
// EFBIG for more than kMaxReadBytes.
std::optional<std::string> readAll(int fd, std::size_t sizeHint);

// The whole of a host file; nothing when it cannot be read (a folder counts
// as unreadable, EISDIR), with errno telling why.
std::optional<std::string> readHostFile(const std::filesystem::path& file);

// The whole text of a small settings file; empty when it cannot be read, as
// for a file that is not there.
std::string readSettingsFile(const std::filesystem::path& file);

}  // namespace vistrel::fs
