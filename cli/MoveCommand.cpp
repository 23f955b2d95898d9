// vistrel move: a set moved into a group, as Add To Group does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/Keys.h"
#include "library/commands/MoveSet.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

// Looks at everything that could refuse the move before moveSet touches a folder. Each step needs
// the one before it: the clash test takes both keys, and the group's key must first be known to
// name a group.
int move(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"move", {}, {}, 2, 2, "give the set and the group"}, library, exit);
    if (!args) return exit;
    const std::string& root = library.values.LibraryRoot;
    std::string key, group;
    if (auto failed = lookUp(call, "move", library, args->operands[0], "set", key)) return *failed;
    // Asked before the group is looked up, so a set that may not be moved is told as such even
    // when the group is mistyped too.
    if (const std::string why = moveSetRefusal(library.fs, root, key); !why.empty()) return fail(call, "move", why);
    if (auto failed = lookUp(call, "move", library, args->operands[1], "group", group)) return *failed;
    if (!isGroupKey(library.fs, root, group)) return fail(call, "move", libraryPath(library, keyPath(group)) + " is no group");
    if (auto clash = moveSetNameClash(library.fs, root, key, group)) return fail(call, "move", *clash);
    if (auto failure = moveSet(library.fs, root, key, group)) return fail(call, "move", *failure);
    // From here the move stands, and settings that cannot be read add a message but leave the
    // status at success.
    call.out << "Moved " << fs::escapedText(shownName(key)) << " into " << fs::escapedText(shownName(group)) << '\n';
    // The marks of sets left out of random could not follow it.
    tellUnreadableSettings(call, "move", library);
    return kExitOk;
}

}  // namespace vistrel::cli
