#pragma once
// How the library commands tell what they did: results on standard output,
// failures on standard error, each naming the command, with every Windows
// path as a user reads it (one backslash between names).

#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/OpenLibrary.h"
#include "library/commands/Failure.h"
#include "library/commands/Install.h"

namespace vistrel::cli {

// text with its paths as a user reads them: single backslashes, and what a
// terminal would act on escaped (fs::shownPath).
std::string shown(std::string_view text);

// One failure on standard error: the command, then what could not be done,
// then each reason on a line of its own. Returns kExitFailure.
int fail(const Invocation& call, std::string_view command, const Failure& failure);
int fail(const Invocation& call, std::string_view command, const std::string& text);

// What every command that installs does first, as logo does at its start:
// the installed screens are made plain files, and on first use saved as the
// Originals, which is told. False, after the failures and "Nothing was
// installed." were told, when the Originals could not be saved.
bool prepareInstall(const Invocation& call, std::string_view command, Library& library);

// One line per slot of what an install did; failures on standard error.
// The exit status.
int reportInstall(const Invocation& call, std::string_view command, const Library& library, const InstallReport& report);

// What could not be kept of the history of installs, told after the install
// it follows; status, or kExitFailure when there was any.
int reportRecord(const Invocation& call, std::string_view command, const Failures& failures, int status);

}  // namespace vistrel::cli
