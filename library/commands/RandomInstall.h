#pragma once
// One random run, the Randomizer's and vistrel random's: scan the library,
// pick one entry at random and install its three screens, taking each screen
// it lacks from the Default set, or from the Originals when there is no
// Default, through the one install step.

#include <filesystem>
#include <functional>
#include <string>

#include "library/ProgramValues.h"
#include "library/SetList.h"
#include "library/commands/InstallStep.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// The 1-based position that r in [0, 1) picks among count entries (count >= 1).
int pickPosition(int count, float r);

// Values uniform in [0, 1), from a generator seeded with the system clock.
std::function<float()> clockSeededDraw();

// What a random run drew.
struct RandomRun {
    std::string entry;        // the entry chosen, as the scan gives it; "" for none
    bool allLeftOut = false;  // every entry was left out, so all were drawn from
};

// Scans LibraryRoot (the working directory), draws r and installs the chosen
// entry's screens at CurLogoPath, CurLogowPath and CurLogosPath, slot by
// slot, each from randomSource: a failed copy keeps the slots copied before
// it and leaves the later ones alone. A library too large to list is refused
// before anything is written. The entry is drawn as drawEntry draws it, with
// the settings of logo.ini (entries left out, no repeats with the round kept
// in the history); a draw that installed nothing is drawn again next time.
// ask gives who asks and how; its action and plan are filled here.
InstallDone randomInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                          InstallAsk ask, const std::function<float()>& draw, RandomRun& run,
                          int limit = kMaxSetCount);

// What the history says of a random run's entry: "" unless the library
// holds no set or every set was left out.
std::string randomNote(const RandomRun& run);

}  // namespace vistrel
