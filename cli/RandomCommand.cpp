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
    if (!prepareInstall(call, "random", library)) return kExitFailure;
    std::string picked;
    if (auto failure = RandomInstall(library.fs, library.values, clockSeededDraw(), kMaxSetCount, &picked))
        return fail(call, "random", *failure);
    call.out << (picked.empty() ? "The library holds no set: its fall-back screens were installed."
                                : "Installed the screens of " + shownName(picked))
             << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
