#pragma once
// A pack's entries read on a thread of their own (inflated, for a
// compressed archive) while the thread that imports them checks and writes
// the ones read before, a few entries behind at most.

#include <cstddef>
#include <functional>
#include <vector>

#include "library/import/PackSource.h"

namespace vistrel::import {

// What source.read(wanted, limits, take) does, take called in the same order
// on the calling thread. When take returns false the reading stops. Without
// a thread to be had, the calling thread reads too.
ReadStop readBeside(PackSource& source, const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                    const std::function<bool(EntryBytes)>& take);

}  // namespace vistrel::import
