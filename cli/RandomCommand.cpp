// vistrel random: a set picked at random and installed, as the Randomizer does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/RandomInstall.h"

namespace vistrel::cli {

// randomInstall fills run with what was drawn, and the two messages below read it.
int random(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"random", {}, {}, 0, 0, ""}, library, exit)) return exit;
    RandomRun run;
    const InstallDone done = randomInstall(library.fs, library.values, library.stateHome, InstallAsk("vistrel random"),
                                           clockSeededDraw(), run);
    // Said only after a full install; in any other case reportChange tells what failed. An empty
    // run.entry here means that there was no set to draw.
    if (done.installedAll())
        call.out << (run.entry.empty() ? "The library holds no set: its fall-back screens were installed."
                                       : "Installed the screens of " + shown(shownName(run.entry)))
                 << '\n';
    if (done.installedAll() && run.allLeftOut) call.out << "Every set is left out of random, so all were drawn from.\n";
    // With false, reportChange prints no line per slot: the set named above stands for them all.
    return reportChange(call, "random", library, done, false);
}

}  // namespace vistrel::cli
