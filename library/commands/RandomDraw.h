#pragma once
// Which entry of the library a random run installs. With nothing left out
// and no repeats off, the draw is the plain one of every run: position
// floor(count * r + 1) among all entries. Entries left out are never drawn,
// unless every entry is, when all are drawn from as if none were. With no
// repeats on, the draw is among the entries not yet drawn in the round; a
// round that is through begins again, never with the entry drawn last.

#include <string>
#include <vector>

#include "library/commands/DrawSettings.h"
#include "library/state/InstallState.h"

namespace vistrel {

struct DrawnEntry {
    int position = 0;         // in the list, from 1; 0 when the list is empty
    bool allLeftOut = false;  // every entry was left out, so all were drawn from
};

// The key of a scan's entry: "Name\" stays, "Group\Set" becomes "Group\Set\".
std::string entryKey(const std::string& entry);

// Draws from list (the scan's entries) by r in [0, 1). round, when given
// (no repeats on), is the round so far: it is moved on by the draw, and
// entries that left the library or the draw leave it.
DrawnEntry drawEntry(const std::vector<std::string>& list, const DrawSettings& settings, DrawRound* round, float r);

}  // namespace vistrel
