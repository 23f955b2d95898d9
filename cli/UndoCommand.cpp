// vistrel undo: the screens from before the last install put back.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/UndoInstall.h"

namespace vistrel::cli {

// Leaves the work to undoInstall and tells its report: either a refusal, or the undone install
// followed by one result for each slot.
int undo(const Invocation& call) {
    int status = kExitOk;
    Library library;
    if (!start(call, {"undo", {}, {}, 0, 0, ""}, library, status)) return status;

    const UndoReport report = undoInstall(library.fs, library.values, library.stateHome, "vistrel undo");
    // This return must come before report.undone is dereferenced below. The refusal itself is
    // printed first, since fail runs as an argument, and then whatever the history could not keep.
    if (report.refused) return reportRecord(call, "undo", report.unrecorded, fail(call, "undo", *report.refused));
    const HistoryEntry& undone = *report.undone;
    call.out << "Undid " << undone.by << (undone.set.empty() ? "" : " of " + shown(undone.set)) << " at "
             << shownTime(undone.time) << '\n';
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string installed = shown(library.values.installPath(slot));
        // A failed slot is told by its failure alone, and the remaining slots still follow.
        if (report.failures[slot]) {
            status = fail(call, "undo", *report.failures[slot]);
            continue;
        }
        switch (report.screens[slot]) {
            case UndoReport::Slot::Unchanged: call.out << installed << ": unchanged\n"; break;
            case UndoReport::Slot::PutBack: call.out << installed << ": put back\n"; break;
            case UndoReport::Slot::Removed: call.out << installed << ": removed, as there was none\n"; break;
        }
    }
    // Passing status along keeps a slot's failure in the exit status even when the history was
    // recorded without trouble.
    return reportRecord(call, "undo", report.unrecorded, status);
}

}  // namespace vistrel::cli
