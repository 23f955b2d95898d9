/*
 * Undo and redo here write nothing themselves: each fills in the action and a plan callback, then
 * hands the request to performInstall. The callback picks a history entry from the planning state,
 * and putBack compares what that entry replaced with what is there now, planning writes for the
 * differences only. Kept copies are read while planning, so an unreadable one ends in a Failure in
 * place of a plan. canUndo and canRedo only peek at the stored history.
 */
#include "library/commands/UndoInstall.h"

#include <algorithm>

#include "library/state/StateFolder.h"

namespace vistrel {

namespace {

// Whether what target replaced is there again, screens and all: there is
// nothing of it to put back.
bool asBefore(const Planning& planning, const HistoryEntry& target) {
    if (planning.now.screens != target.before) return false;
    return !target.extra || readFileNow(planning.fs, target.extra->path).before == target.extra->before;
}

// Puts back what target replaced, for each slot not as it was already, and
// the other file it wrote.
Planned putBack(Planning& planning, HistoryEntry& target, const std::string& note) {
    InstallPlan plan;
    const ScreenBefore* file = target.extra ? &target.extra->before : nullptr;
    // A file already as it was gets no write, and its kept copy is not needed then.
    if (file && readFileNow(planning.fs, target.extra->path).before != *file) {
        if (file->kind == ScreenBefore::Kind::Absent) {
            plan.extra = ExtraWrite{target.extra->path, {SlotWrite::Kind::Remove, {}, {}, {}}};
        } else {
            auto bytes = planning.kept(file->hash);
            if (!bytes)
                return Failure{"The file " + target.extra->path + " from before " + changeName(target) +
                                   " could not be read back.",
                               {bytes.error().message()}};
            plan.extra =
                ExtraWrite{target.extra->path, {SlotWrite::Kind::Put, {}, std::move(bytes.value()), file->attributes}};
        }
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const ScreenBefore& screen = target.before[slot];
        // Compared slot by slot: if only the second of three screens differs, the plan holds one
        // write, and a lost copy of the other two does not matter.
        if (planning.now.screens[slot] == screen) continue;
        SlotWrite& write = plan.writes[slot];
        if (screen.kind == ScreenBefore::Kind::Absent) {
            // Two absent records can still compare unequal in their other fields; there is no file
            // to remove then, so the slot stays without a write.
            if (planning.now.screens[slot].kind != ScreenBefore::Kind::Absent) write.kind = SlotWrite::Kind::Remove;
            continue;
        }
        auto bytes = planning.kept(screen.hash);
        if (!bytes)
            return Failure{"The screens from before " + changeName(target) + " could not be read back.",
                           {bytes.error().message()}};
        write.kind = SlotWrite::Kind::Put;
        write.bytes = std::move(bytes.value());
        write.attributes = screen.attributes;
    }
    plan.set = target.set;
    plan.note = note;
    // Points at the entry inside the planning state's history, not at a copy, so that entry must
    // stay where it is while the plan is in use.
    plan.reverses = &target;
    return plan;
}

}  // namespace

std::string changeName(const HistoryEntry& entry) {
    return entry.by + (entry.set.empty() ? "" : " of " + entry.set) + " at " + shownTime(entry.time);
}

InstallDone undoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                        InstallAsk ask) {
    ask.action = InstallAction::Undo;
    ask.plan = [](Planning& planning) -> Planned {
        InstallState& state = planning.state;
        // An install whose screens are still as it found them changed nothing to undo.
        HistoryEntry* target = nullptr;
        while ((target = undoTarget(state)) && asBefore(planning, *target)) target->undone = true;
        if (!target) {
            // Searched from the newest entry back, only to choose the message: a change still
            // standing means its former screens are gone, none means there is nothing to undo.
            const auto waiting = std::find_if(state.history.rbegin(), state.history.rend(), [](const HistoryEntry& e) {
                return e.action != InstallAction::Undo && !e.undone && e.outcome != InstallOutcome::Failed;
            });
            return Failure{waiting == state.history.rend()
                               ? "There is no install to undo."
                               : "The screens from before " + changeName(*waiting) + " are no longer kept, so it cannot be undone.",
                           {}};
        }
        return putBack(planning, *target, "Put back the screens from before " + changeName(*target) + ".");
    };
    return performInstall(fs, values, stateHome, ask);
}

InstallDone redoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                        InstallAsk ask) {
    ask.action = InstallAction::Redo;
    ask.plan = [](Planning& planning) -> Planned {
        HistoryEntry* target = redoTarget(planning.state);
        if (!target) return Failure{"There is no undo to redo.", {}};
        return putBack(planning, *target, "Put back the screens that " + changeName(*target) + " replaced.");
    };
    return performInstall(fs, values, stateHome, ask);
}

bool canUndo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome) {
    const std::optional<InstallState> state = StateFolder::peek(fs, values, stateHome);
    // Does not compare the installed screens, so undoInstall can still refuse after a true here,
    // when each entry left turns out to be as before.
    return state && undoTarget(*state);
}

bool canRedo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome) {
    const std::optional<InstallState> state = StateFolder::peek(fs, values, stateHome);
    return state && redoTarget(*state);
}

}  // namespace vistrel
