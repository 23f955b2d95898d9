#pragma once
// Whole host files read straight into memory, without a stream: the first
// std::ifstream of a process costs more than reading a small file does.

#include <sys/types.h>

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

// Why a file of this kind is no plain file, in the words a message takes:
// "it is a FIFO, not a file", "it is a device, not a file", "it is a socket,
// not a file"; "" for a regular file or a folder.
std::string notAPlainFile(mode_t mode);

// Opens file for reading when it is a regular file (following links, or
// not with O_NOFOLLOW in flags). A FIFO, a device or a socket is refused at
// once and never waited on: -1, with notAFile saying what it is; -1 with
// errno and notAFile empty for any other failure (EISDIR for a folder).
int openPlainFile(const std::filesystem::path& file, std::string& notAFile, int flags = 0);

// The whole of a host file; nothing when it cannot be read (a folder counts
// as unreadable, EISDIR; a FIFO, device or socket as EINVAL), with errno
// telling why.
std::optional<std::string> readHostFile(const std::filesystem::path& file);

// The whole text of a small settings file; empty when it cannot be read, as
// for a file that is not there.
std::string readSettingsFile(const std::filesystem::path& file);

}  // namespace vistrel::fs
