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
    if (!prepareInstall(call, "restore", library)) return kExitFailure;
    InstallRecorder recorder(library.fs, library.values, library.stateHome);
    const InstallReport report = restoreOriginals(library.fs, library.values);
    const int status = reportInstall(call, "restore", library, report);
    return reportRecord(call, "restore", recorder.record("vistrel restore", "Originals", report), status);
}

}  // namespace vistrel::cli
