// vistrel restore: the Originals installed, as Restore originals does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/Install.h"

namespace vistrel::cli {

int restore(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"restore", {}, {}, 0, 0, ""}, library, exit)) return exit;
    return reportChange(call, "restore", library,
                        restoreOriginals(library.fs, library.values, library.stateHome, InstallAsk("vistrel restore")));
}

}  // namespace vistrel::cli
