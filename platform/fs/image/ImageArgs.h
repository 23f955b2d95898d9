#pragma once
// How a disk image's paths, temporary copies and mtools' failures are spelled
// between ImageDrive and the mtools programs.

#include <cstdint>
#include <optional>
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

// The name a copy to target of size bytes has until it is whole: the target's
// name, the size it will have and the process making it, so that a later run
// can tell a whole copy from a torn one and a left-over from one at work.
std::string temporaryName(const std::string& target, std::uint64_t size);
struct TemporaryCopy {
    std::string target;    // the name it was to take
    std::uint64_t size = 0;  // the size it has when whole
    std::string owner;     // the process that made it; empty for a name made before owners were named
};
// What a temporary name says; nullopt for any other name.
std::optional<TemporaryCopy> parseTemporary(std::string_view name);

// What a failed mtools step means for place: no space left, or its own words.
Error toolError(const Place& place, const ToolStep& step, const ToolRun& run);
Error missingError(const Place& place);

}  // namespace vistrel::fs
