// vistrel undo and redo: the screens from before the last install put back,
// and those the last undo replaced.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/UndoInstall.h"

namespace vistrel::cli {

namespace {

// undo and redo differ only in the library call and the wording; command names the one that runs,
// both in messages and in the InstallAsk.
int reverse(const Invocation& call, std::string_view command, bool redo) {
    int status = kExitOk;
    Library library;
    if (!start(call, {command, {}, {}, 0, 0, ""}, library, status)) return status;
    const InstallAsk ask("vistrel " + std::string(command));
    const InstallDone done = redo ? redoInstall(library.fs, library.values, library.stateHome, ask)
                                  : undoInstall(library.fs, library.values, library.stateHome, ask);
    // Without a change in done.reversed there is nothing to name, and reportChange alone tells
    // what happened.
    if (!done.refused && done.reversed) {
        // A partial undo of a change named X reads "Undid X (not all of it); 'vistrel redo' puts
        // it back."
        const std::string whole = done.outcome == InstallOutcome::Installed ? ""
                                  : done.outcome == InstallOutcome::Partial ? " (not all of it)"
                                                                            : " (nothing of it)";
        call.out << (redo ? "Put back what " : "Undid ") << shown(changeName(*done.reversed)) << (redo ? " replaced" : "")
                 << whole << (redo ? "; 'vistrel undo' undoes it again.\n" : "; 'vistrel redo' puts it back.\n");
    }
    // eachSlot keeps its default of true, so below that summary every slot gets its own line, and
    // so does the extra file if there was one.
    status = reportChange(call, command, library, done);
    return status;
}

}  // namespace

int undo(const Invocation& call) { return reverse(call, "undo", false); }
int redo(const Invocation& call) { return reverse(call, "redo", true); }

}  // namespace vistrel::cli
