// vistrel install: a set's screens installed, as Set as Current does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/Install.h"
#include "library/commands/Keys.h"

namespace vistrel::cli {

// The name lookup, the group test and the test for screens all return before installSet, so a
// refused SET changes none of the installed screens. start writes the exit status itself when it
// gives no arguments back, which is why that status is returned unchanged.
int install(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"install", {}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    std::string key;
    if (auto failed = lookUp(call, "install", library, args->operands[0], "set", key)) return *failed;
    const std::string folder = libraryPath(library, keyPath(key));
    if (isGroupKey(library.fs, library.values.LibraryRoot, key))
        return fail(call, "install", folder + " is a group; install takes a set");
    // Without this stop, a set with no screen of its own would install just the fallbacks of the
    // Default set and the Originals, and pass for an install of SET.
    if (!holdsScreens(library.fs, library.values, key))
        return fail(call, "install", "The set " + folder + " holds no screen; nothing was installed.");
    const InstallDone done =
        installSet(library.fs, library.values, library.stateHome, InstallAsk("vistrel install"), key);
    return reportChange(call, "install", library, done);
}

}  // namespace vistrel::cli
