#pragma once
// Names on the host looked up the way Windows sees them: exact spelling first
// (one lstat), a case-insensitive scan of the folder only when that misses.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::fs {

// The name stored in folder that equals name without regard to (ASCII) case,
// the first in the folder's own order; names holding '\' are never matched.
// A name stored with trailing spaces or dots (made on the host) is matched
// as Windows would see it, so that it stays reachable.
std::optional<std::string> findStoredName(const std::filesystem::path& folder, std::string_view name);

// base / parts, each part spelled as stored. When lastMayBeMissing, a last
// part that does not exist keeps the spelling given. Returns 0 or an errno
// value (ENOENT when a part is missing).
int resolveBelow(const std::filesystem::path& base, const std::vector<std::string>& parts, bool lastMayBeMissing,
                 std::filesystem::path& out);

// Calls visit(name, d_type) for every entry of folder that the name pattern
// matches (see Pattern.h), in the folder's own order, without "." and "..";
// a pattern without wildcards is one name matched as findStoredName matches.
// Stops when visit returns false. Returns 0 or the errno of opening folder.
int forEachMatch(const std::filesystem::path& folder, std::string_view pattern,
                 const std::function<bool(const std::string& name, unsigned char type)>& visit);

// An absolute host path taken apart, "." and ".." resolved lexically.
std::vector<std::string> hostParts(const std::filesystem::path& absolute);
std::filesystem::path joinHostParts(const std::vector<std::string>& parts);

// Whether names in folder are matched without regard to case by the file
// system itself: vfat, msdos, exfat, ntfs, and ext4 folders with casefolding.
bool caseInsensitiveFolder(const std::filesystem::path& folder);

// How many folders have been read in full so far; tests use it to see that
// names spelled as stored never cost a scan.
std::size_t folderScanCount();

// The process's working directory; empty if it cannot be had.
std::filesystem::path hostWorkingDirectory();

}  // namespace vistrel::fs
