// vistrel restore: the Originals installed, as Restore originals does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/Install.h"
#include "library/commands/InstallRecord.h"

namespace vistrel::cli {

int restore(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"restore", {}, {}, 0, 0, ""}, library, exit)) return exit;
    // The screens as they were before the command made them plain: what an undo puts back.
    InstallRecorder recorder(library.fs, library.values, library.stateHome);
    if (!prepareInstall(call, "restore", library)) return kExitFailure;
    const InstallReport report = restoreOriginals(library.fs, library.values);
    const int status = reportInstall(call, "restore", library, report);
    return reportRecord(call, "restore", recorder.record("vistrel restore", "Originals", report), status);
}

}  // namespace vistrel::cli
