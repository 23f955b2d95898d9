#pragma once
// One run of the Randomizer: scan the library, pick one entry at random and
// install its three screens, taking each screen it lacks from the Default set,
// or from the Originals when there is no Default.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/Failure.h"
#include "library/commands/InstallRecord.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// The 1-based position that r in [0, 1) picks among count entries (count >= 1).
int pickPosition(int count, float r);

// Values uniform in [0, 1), from a generator seeded with the system clock.
std::function<float()> clockSeededDraw();

// What a random run drew and how far its install came.
struct RandomRun {
    std::string entry;        // the entry chosen, as the scan gives it; "" for none
    bool allLeftOut = false;  // every entry was left out, so all were drawn from
    int installed = 0;        // slots whose screen was copied
};

// Scans LibraryRoot (the working directory), draws r and installs the chosen
// entry's screens at CurLogoPath, CurLogowPath and CurLogosPath, slot by slot.
// Returns the one line that says why the run stopped, nothing on success. A
// library too large to list stops the run before anything is copied; a failed
// copy keeps the slots copied before it and leaves the later ones alone, and
// so does an installed system screen that the Originals hold no copy of
// (keepUnsavedSystemScreen), which stays as it is. Sources as randomSource.
// The entry is drawn as drawEntry draws it, with settings (none: nothing
// left out) and round (none: repeats allowed).
std::optional<std::string> RandomInstall(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                         int limit = kMaxSetCount, RandomRun* run = nullptr,
                                         const DrawSettings* settings = nullptr, DrawRound* round = nullptr);

// A random run as the Randomizer and vistrel random make it: the draw as
// logo.ini sets it (entries left out, no repeats with the round kept in the
// state), and the install recorded in the history as by's. A disk image
// that holds the boot drive is held for the run's changes.
struct RememberedRun {
    std::optional<std::string> failure;  // why the run stopped, as RandomInstall tells it
    RandomRun run;
    Failures unrecorded;  // the state that could not be kept, or was found damaged
};
RememberedRun randomInstallRemembered(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                      const std::filesystem::path& stateHome, const std::string& by,
                                      int limit = kMaxSetCount);
// The same with the recorder made by the caller before it changed anything
// (made the installed screens plain), so that an undo gives back their marks.
RememberedRun randomInstallRemembered(fs::FileSystem& fs, ProgramValues& values, const std::function<float()>& draw,
                                      InstallRecorder& recorder, const std::string& by, int limit = kMaxSetCount);

// What the history says of a random run's entry: "" for an empty library.
std::string randomNote(const RandomRun& run);

}  // namespace vistrel
