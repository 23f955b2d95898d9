// vistrel install: a set's screens installed, as Set as Current does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/Install.h"
#include "library/commands/InstallRecord.h"
#include "library/commands/Keys.h"

namespace vistrel::cli {

int install(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"install", {}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    std::string key;
    if (auto failed = lookUp(call, "install", library, args->operands[0], "set", key)) return *failed;
    const std::string folder = library.values.LibraryRoot + shownName(key);
    if (isGroupKey(library.fs, library.values.LibraryRoot, key))
        return fail(call, "install", folder + " is a group; install takes a set");
    if (!holdsScreens(library.fs, library.values, key))
        return fail(call, "install", "The set " + folder + " holds no screen; nothing was installed.");
    // The screens as they were before the command made them plain: what an undo puts back.
    InstallRecorder recorder(library.fs, library.values, library.stateHome);
    if (!prepareInstall(call, "install", library)) return kExitFailure;
    const InstallReport report = installSet(library.fs, library.values, key);
    const int status = reportInstall(call, "install", library, report);
    return reportRecord(call, "install", recorder.record("vistrel install", recordedName(key), report), status);
}

}  // namespace vistrel::cli
