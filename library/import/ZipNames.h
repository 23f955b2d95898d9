#pragma once
// The names of a ZIP file's entries as its central directory spells them,
// byte for byte. libarchive gives no name that it cannot convert (an entry
// marked as UTF-8 whose name is not), so the report takes such a name from
// here, to show the user which entry it skipped.

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel::import {

// Each entry's raw name, in the order of the entries in the file (the order
// libarchive reads them in); none when the file has no central directory
// that can be read (cut short, ZIP64, more than limit entries).
std::vector<std::string> zipEntryNames(const std::filesystem::path& zip, std::size_t limit);

}  // namespace vistrel::import
