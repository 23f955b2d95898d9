/*
 * Restores the installed screens to what a history entry recorded before its install. undoInstall
 * opens the state folder, takes candidates from undoTarget until one differs from what is
 * installed now, and has putBack restore each differing slot. It then records the undo as an entry
 * of its own. Marks and entries change only in memory until folder.save(), so both paths that
 * alter the history end in a save.
 */
#include "library/commands/UndoInstall.h"

#include <algorithm>
#include <chrono>

#include "library/commands/InstallRecord.h"
#include "library/state/StateFolder.h"

namespace vistrel {

namespace {

// What an install by by of set at time is called in a message.
std::string installName(const HistoryEntry& entry) {
    return entry.by + (entry.set.empty() ? "" : " of " + entry.set) + " at " + shownTime(entry.time);
}

// Lets a read-only or system screen be replaced or removed, as an undo must.
fs::Status makeReplaceable(fs::FileSystem& fs, const std::string& path) {
    auto attributes = fs.attributes(path);
    // A path whose attributes cannot be read, such as a missing file, counts as ready. A hidden
    // mark alone is left on.
    if (!attributes || (!attributes->readOnly && !attributes->system)) return {};
    return fs.setNormal(path);
}

// Puts one slot back as screen says it was; the failure when it cannot.
std::optional<Failure> putBack(fs::FileSystem& fs, const StateFolder& folder, const std::string& path,
                               const ScreenBefore& screen) {
    const std::string heading = "The screen " + path + " could not be put back.";
    if (fs::Status ready = makeReplaceable(fs, path); !ready) return Failure{heading, {ready.error().message()}};
    if (screen.kind == ScreenBefore::Kind::Absent) {
        if (!fs.attributes(path)) return std::nullopt;
        if (fs::Status removed = fs.remove(path); !removed) return Failure{heading, {removed.error().message()}};
        return std::nullopt;
    }
    // The kept copy is fetched before anything is written, so a copy that cannot be read leaves
    // the installed screen's bytes as they are.
    auto bytes = folder.kept(screen.hash);
    if (!bytes) return Failure{heading, {bytes.error().message()}};
    if (fs::Status written = fs.writeFile(path, *bytes); !written) return Failure{heading, {written.error().message()}};
    // Attributes go on after the bytes, since a recorded read-only mark set earlier could bar the
    // write.
    if (fs::Status set = fs.setAttributes(path, screen.attributes); !set) return Failure{heading, {set.error().message()}};
    return std::nullopt;
}

}  // namespace

UndoReport undoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                       const std::string& by) {
    UndoReport report;
    auto opened = StateFolder::open(fs, values, stateHome);
    if (!opened) {
        report.refused = Failure{"Vistrel's history of installs could not be read.", {opened.error().message()}};
        return report;
    }
    StateFolder& folder = opened.value();
    // A history found damaged is reported, but the undo goes on with the state that was opened.
    if (folder.setAside) report.unrecorded.push_back(Failure{*folder.setAside, {}});
    InstallState& state = folder.state;

    // An install whose screens are still as it found them changed nothing to undo.
    HistoryEntry* target = nullptr;
    InstalledNow now;
    bool passedOver = false;
    // Marking an entry undone lets undoTarget move past it. If the newest install B left the
    // screens as it found them, B is marked and the older install A is compared next. now keeps
    // the last reading for the slot loop below.
    while ((target = undoTarget(state))) {
        now = readInstalledNow(fs, values);
        if (now.screens != target->before) break;
        target->undone = passedOver = true;
    }
    if (!target) {
        // Searches from the newest entry for an install not yet undone. Those passed over above
        // are already marked, so a history of nothing else gives "There is no install to undo."
        const auto waiting = std::find_if(state.history.rbegin(), state.history.rend(), [](const HistoryEntry& e) {
            return e.outcome != InstallOutcome::Undo && !e.undone;
        });
        report.refused = Failure{waiting == state.history.rend()
                                     ? "There is no install to undo."
                                     : "The screens from before " + installName(*waiting) +
                                           " are no longer kept, so it cannot be undone.",
                                 {}};
        // The marks are kept even though the undo is refused; otherwise the next call would walk
        // through the same entries again.
        if (passedOver)
            if (fs::Status saved = folder.save(); !saved) report.unrecorded.push_back(unrecorded(saved.error()));
        return report;
    }

    bool complete = true;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const ScreenBefore& screen = target->before[slot];
        if (now.screens[slot] == screen) continue;
        const std::string& path = values.installPath(slot);
        // A failure is noted for its slot and the loop goes on, so one screen that cannot be
        // restored does not hold back the others.
        report.failures[slot] = putBack(fs, folder, path, screen);
        if (report.failures[slot]) {
            complete = false;
            continue;
        }
        report.screens[slot] = screen.kind == ScreenBefore::Kind::Absent ? UndoReport::Slot::Removed : UndoReport::Slot::PutBack;
    }
    // One that did not come back whole may be undone again.
    target->undone = complete;
    report.undone = *target;

    HistoryEntry entry;
    entry.time =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    entry.by = by;
    entry.set = target->set;
    entry.outcome = InstallOutcome::Undo;
    entry.note = "Put back the screens from before " + installName(*target) + "." + (complete ? "" : " Not all of them came back.");
    // target points into this history, so everything needed from it is read before the history
    // grows.
    state.history.push_back(std::move(entry));
    if (fs::Status saved = folder.save(); !saved) report.unrecorded.push_back(unrecorded(saved.error()));
    return report;
}

bool canUndo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome) {
    const std::optional<InstallState> state = StateFolder::peek(fs, values, stateHome);
    // True is no promise: undoInstall still refuses when every candidate it passes through matches
    // the installed screens.
    return state && undoTarget(*state);
}

}  // namespace vistrel
