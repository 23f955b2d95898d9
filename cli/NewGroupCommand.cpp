// vistrel new-group: an empty group, as the New Group window makes it.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/NewGroup.h"

namespace vistrel::cli {

// The new name reaches checkNewGroup as typed, without lookUp, which is for finding what the
// library already holds.
int newGroup(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"new-group", {}, {}, 1, 1, "no group name given"}, library, exit);
    if (!args) return exit;
    const std::string& name = args->operands[0];
    switch (checkNewGroup(library.fs, library.values.LibraryRoot, name)) {
        case NewGroupCheck::Ready: break;
        // Counts as bad usage, with the same words start uses for a missing operand; the two
        // refusals below are failures of a well-formed command.
        case NewGroupCheck::Nothing: return usageError(call, "new-group", "no group name given");
        case NewGroupCheck::NameTaken: return fail(call, "new-group", newGroupRefusal(NewGroupCheck::NameTaken));
        case NewGroupCheck::UnusableName: return fail(call, "new-group", newGroupRefusal(NewGroupCheck::UnusableName));
    }
    // The check does not promise success: making the folder can still fail, and that reason is
    // told here.
    if (auto failure = makeNewGroup(library.fs, library.values.LibraryRoot, name)) return fail(call, "new-group", *failure);
    call.out << "Made the group " << shown(libraryPath(library, name)) << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
