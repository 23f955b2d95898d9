#pragma once
// Which process a file of ours belongs to, written into its name: the
// process's id and the moment it started (so that a later process given the
// same id is not taken for it). A file whose owner has ended is left over
// from a run that was cut short and may be cleared; one whose owner still
// runs may be in use and stays.

#include <optional>
#include <string>
#include <string_view>

namespace vistrel::process {

// "<pid>-<start>" for this process: its id, and when it started in clock
// ticks since boot.
std::string ownerTag();
// Whether the process tag names has ended; nullopt when tag is no owner tag.
std::optional<bool> ownerGone(std::string_view tag);

}  // namespace vistrel::process
