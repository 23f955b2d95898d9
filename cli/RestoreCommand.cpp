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
    if (!prepareInstall(call, "restore", library)) return kExitFailure;
    return reportInstall(call, "restore", library, restoreOriginals(library.fs, library.values));
}

}  // namespace vistrel::cli
