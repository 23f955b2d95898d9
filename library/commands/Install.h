#pragma once
// Set as Current and Restore originals: the installed screens made, slot by
// slot, the screens of a set with its fall-backs, or those of the Originals,
// through the one install step.

#include <filesystem>
#include <string>

#include "library/ProgramValues.h"
#include "library/commands/InstallStep.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// Copies each slot's source (installSource) over the installed screen, or
// removes the installed screen where there is none. Every slot is tried.
// ask gives who asks and how; its action, set and plan are filled here.
InstallDone installSet(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                       InstallAsk ask, const std::string& key);

// The same with the Originals as the only source (restoreSource); each
// screen gets back the attributes it had on the drive when it was saved.
InstallDone restoreOriginals(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                             InstallAsk ask);

// Whether the set folder at key holds any of the three screens, hidden or
// not, under any case of its name.
bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key);

}  // namespace vistrel
