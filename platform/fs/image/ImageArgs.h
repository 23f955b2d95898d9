#pragma once
// How a disk image's paths and mtools' failures are spelled between
// ImageDrive and the mtools programs.

#include <string>
#include <string_view>

#include "platform/fs/Drive.h"
#include "platform/fs/image/Mtools.h"

namespace vistrel::fs {

// path ("/WINDOWS/logow.sys") as mtools looks it up: mtools reads '[', ']',
// '*' and '?' in a name it is to find as patterns and a backslash as an
// escape, so they are escaped.
std::string mtoolsLookup(std::string_view path);
// A path mtools is to make: its folders are looked up as above, the last
// name is taken as written.
std::string mtoolsNew(std::string_view path);

// What a failed mtools run means for place: no space left, or its own words.
Error toolError(const Place& place, const ToolRun& run);
Error missingError(const Place& place);

}  // namespace vistrel::fs
