#pragma once
// How the library commands tell what they did: results on standard output,
// failures on standard error, each naming the command, with every Windows
// path as a user reads it (one backslash between names).

#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/OpenLibrary.h"
#include "library/commands/Failure.h"
#include "library/commands/InstallStep.h"

namespace vistrel::cli {

// text with its paths as a user reads them: single backslashes, and what a
// terminal would act on escaped (fs::shownPath).
std::string shown(std::string_view text);

// One failure on standard error: the command, then what could not be done,
// then each reason on a line of its own. Returns kExitFailure.
int fail(const Invocation& call, std::string_view command, const Failure& failure);
int fail(const Invocation& call, std::string_view command, const std::string& text);

// What a command that changed the installed screens did, told in full: the
// notices of the way (the Originals saved, a history set aside, a disk
// repaired) and a refusal on standard error, one line per slot on standard
// output (and one for the other file it wrote, MSDOS.SYS), each failure on
// standard error. The exit status: 0 when
// every slot was done as asked, 1 otherwise. Without eachSlot (a random
// install) only a failed copy is told, as the Randomizer tells it.
int reportChange(const Invocation& call, std::string_view command, const Library& library, const InstallDone& done,
                 bool eachSlot = true);

// What could not be kept of the history of installs, told after the install
// it follows; status, or kExitFailure when there was any.
int reportRecord(const Invocation& call, std::string_view command, const Failures& failures, int status);

}  // namespace vistrel::cli
