// vistrel random: a set picked at random and installed, as the Randomizer does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/RandomInstall.h"

namespace vistrel::cli {

int random(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"random", {}, {}, 0, 0, ""}, library, exit)) return exit;
    // The installed screens are read for the history before they are made plain.
    InstallRecorder recorder(library.fs, library.values, library.stateHome);
    if (!prepareInstall(call, "random", library)) return kExitFailure;
    const RememberedRun ran =
        randomInstallRemembered(library.fs, library.values, clockSeededDraw(), recorder, "vistrel random");
    if (ran.failure) return reportRecord(call, "random", ran.unrecorded, fail(call, "random", *ran.failure));
    call.out << (ran.run.entry.empty() ? "The library holds no set: its fall-back screens were installed."
                                       : "Installed the screens of " + shownName(ran.run.entry))
             << '\n';
    if (ran.run.allLeftOut) call.out << "Every set is left out of random, so all were drawn from.\n";
    return reportRecord(call, "random", ran.unrecorded, kExitOk);
}

}  // namespace vistrel::cli
