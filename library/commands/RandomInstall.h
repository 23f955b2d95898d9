#pragma once
// One run of the Randomizer: scan the library, pick one entry at random and
// install its three screens, taking each screen it lacks from the Default set,
// or from the Originals when there is no Default.

#include <functional>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// The 1-based position that r in [0, 1) picks among count entries (count >= 1).
int pickPosition(int count, float r);

// Values uniform in [0, 1), from a generator seeded with the system clock.
std::function<float()> clockSeededDraw();

// Scans LibraryRoot (the working directory), draws r and installs the chosen
// entry's screens at CurLogoPath, CurLogowPath and CurLogosPath, slot by slot.
// Returns the one line that says why the run stopped, nothing on success. A
// library too large to list stops the run before anything is copied; a failed
// copy keeps the slots copied before it and leaves the later ones alone, and
// so does an installed system screen that the Originals hold no copy of
// (keepUnsavedSystemScreen), which stays as it is. Sources as randomSource.
// picked, when given, receives the entry chosen ("" for none).
std::optional<std::string> RandomInstall(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                         int limit = kMaxSetCount, std::string* picked = nullptr);

}  // namespace vistrel
