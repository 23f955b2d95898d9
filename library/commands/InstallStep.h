#pragma once
// The one step every change to the installed screens goes through, whichever
// program asks: Set as Current, Restore originals, the Randomizer, the
// vistrel commands, Undo and Redo. In this order:
//
//  1. What would make the change fail is found before anything is written:
//     a drive that cannot be used, a missing Windows folder, a disk image
//     another program holds (one wait, then one refusal), a screen that
//     cannot be read, a target that cannot be replaced.
//  2. The library's Originals are made the current drive's (readyOriginals),
//     saved from the installed screens when the library holds none.
//  3. The screens about to be replaced are kept, on disk, with a history
//     entry that says the change has begun; if they cannot be, nothing is
//     changed.
//  4. The screens are written.
//  5. The history entry says how it went.
//
// Cut short at any moment, a change leaves the old screens installed, or
// the new ones with the old ones kept for an undo.
//
// A change may write one file besides the screens (MSDOS.SYS, whose
// [Options] Logo= turns the start-up screen on or off): it is checked with
// the screens, kept in the history as they are, and written after them.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "library/commands/ScreensNow.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// What to do with one slot's installed screen.
struct SlotWrite {
    enum class Kind {
        Leave,   // as it is
        Copy,    // source copied over it
        Put,     // bytes written over it (an undo's kept copy)
        Remove,  // the installed screen removed
    };
    Kind kind = Kind::Leave;
    std::string source;
    std::string bytes;
    std::optional<fs::Attributes> attributes;  // given to it once written (Restore originals, an undo)
};

// The file besides the screens that a change writes, and how: Put (its new
// bytes, given the attributes written, its own kept when none are) or Remove.
struct ExtraWrite {
    std::string path;  // a Windows path, "c:\MSDOS.SYS"
    SlotWrite write;
};

// What the change is, worked out once the Originals are the current drive's
// and the history is open.
struct InstallPlan {
    std::array<SlotWrite, kSlotCount> writes;
    std::optional<ExtraWrite> extra;
    std::string set;   // as the history names it: "Sun", "G\Moon", "Originals"; "" for none
    std::string note;  // what else the history tells of it
    // The entry an undo or redo puts back what it replaced; marked undone
    // when every slot came back.
    HistoryEntry* reverses = nullptr;
    // A change that stops at its first failed slot, leaving the later ones
    // alone (the Randomizer's), instead of trying every slot.
    bool stopAtFailure = false;
    // Called when the change wrote nothing after all, before it is recorded
    // (a random draw is then drawn again next time).
    std::function<void(InstallState&)> ifNothingWritten;
};

// What the planner is given: the history, open and held, and the screens
// installed now.
struct Planning {
    fs::FileSystem& fs;
    const ProgramValues& values;
    InstallState& state;
    const ScreensNow& now;
    // A kept screen of the history, checked against its name.
    std::function<fs::Result<std::string>(const std::string& hash)> kept;
};

// A plan, or why there is nothing to change (nothing is written then).
using Planned = std::variant<InstallPlan, Failure>;

struct InstallAsk {
    explicit InstallAsk(std::string who = {}) : by(std::move(who)) {}

    std::string by;   // "Set as Current", "Randomizer", "vistrel undo", ...
    std::string set;  // what the history names a refusal before a plan is made; "" for none
    InstallAction action = InstallAction::Install;
    // How a refusal ends, "nothing was changed"; "" for the action's own
    // words ("nothing was installed", "... undone", "... redone").
    std::string nothingDone;
    // The installed screens are made plain, writable files before they are
    // replaced, as logo makes them at its start; the Randomizer leaves them
    // as they are, and a read-only one refuses its copy.
    bool makePlain = true;
    // Called right before the Originals are first saved from the installed
    // screens (logo tells the user so first).
    std::function<void()> announceOriginals;
    std::function<Planned(Planning&)> plan;
};

// What became of one slot.
struct SlotDone {
    enum class Kind { Unchanged, Installed, PutBack, Removed };
    Kind kind = Kind::Unchanged;
    std::string source;              // Installed: the screen copied
    std::optional<Failure> failure;  // the write the file system refused, in words
    std::optional<fs::Error> error;  // and as the file system gave it
};

struct InstallDone {
    InstallAction action = InstallAction::Install;
    // Nothing was written on the drive, and why; the history records it
    // where it could be opened.
    std::optional<Failure> refused;
    std::array<SlotDone, kSlotCount> screens;
    std::optional<SlotDone> extra;  // what became of the plan's extra file, when it had one
    InstallOutcome outcome = InstallOutcome::Failed;
    InstallPlan plan;  // as it was made; reverses points into nothing once done
    std::optional<HistoryEntry> reversed;  // the entry an undo or redo put back
    // Told on the way, the change going ahead all the same: the Originals
    // saved or brought back, a damaged history set aside, a disk repaired.
    std::vector<std::string> notices;
    // Once the screens were written: what could not be recorded.
    Failures afterwards;

    bool installedAll() const { return !refused && outcome == InstallOutcome::Installed; }
};

InstallDone performInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                           const InstallAsk& ask);

// The outcome of a change by its slots (and its extra file): every one as
// asked, none, or some.
InstallOutcome outcomeOf(const std::array<SlotDone, kSlotCount>& screens, const std::optional<SlotDone>& extra = {});

// "Sun\" and "G\Moon\" are recorded as "Sun" and "G\Moon".
std::string recordedName(const std::string& key);

}  // namespace vistrel
