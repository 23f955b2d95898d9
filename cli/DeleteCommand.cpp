// vistrel delete: a set deleted, as Delete Set does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/DeleteSet.h"

namespace vistrel::cli {

// Settles what the argument names before anything is touched: start and lookUp turn it into a key,
// deleteSetCase sorts that key, and only an ordinary set or a confirmed default set gets as far as
// deleteSet. The early returns all come before that call.
int remove(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"delete", {"--yes"}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    const std::string& root = library.values.LibraryRoot;
    std::string key;
    if (auto failed = lookUp(call, "delete", library, args->operands[0], "set", key)) return *failed;
    switch (deleteSetCase(library.fs, root, key)) {
        case DeleteSetCase::Missing: return fail(call, "delete", libraryPath(library, keyPath(key)) + ": there is no such set in the library");
        case DeleteSetCase::Group: return fail(call, "delete", libraryPath(library, keyPath(key)) + " is a group; delete takes a set");
        case DeleteSetCase::Originals: return fail(call, "delete", kKeepOriginals);
        case DeleteSetCase::Default:
            // Only this case asks for --yes; for an ordinary set the flag is accepted and makes no
            // difference.
            if (!args->has("--yes"))
                return fail(call, "delete", std::string(kDeleteDefaultQuestion) + " Add --yes to delete it.");
            break;
        case DeleteSetCase::Set: break;
    }
    // What is deleted goes into the desktop's trash, as the window's Delete Set does.
    const Trash trash(fs::Environment::fromProcess().dataHome);
    // A returned failure means the set was not reported as deleted: the success line below is
    // printed only after this call comes back empty.
    if (auto failure = deleteSet(library.fs, root, key, &trash)) return fail(call, "delete", *failure);
    call.out << "Deleted the set " << shown(libraryPath(library, keyPath(key))) << '\n';
    tellUnreadableSettings(call, "delete", library);
    return kExitOk;
}

}  // namespace vistrel::cli
