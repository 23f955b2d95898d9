#pragma once
// What Vistrel remembers for one library and one drive: every install with
// its time, what did it, the set and how it went, with the screens it
// replaced (their names in the store of kept screens), and the round of
// draws without repeats. Text in, text out; StateFolder keeps it on disk.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/ScreenSlots.h"
#include "platform/fs/Entries.h"

namespace vistrel {

// How many installs the history holds, and how many of the newest can be
// undone; the kept screens are bounded in bytes too (StateFolder).
inline constexpr std::size_t kHistoryLimit = 300;
inline constexpr std::size_t kUndoLimit = 20;

// What a change to the installed screens was: an install (of a set, the
// Originals, a random set), an undo, which puts back the screens an install
// replaced, or a redo, which puts back the screens an undo replaced.
enum class InstallAction { Install, Undo, Redo };

enum class InstallOutcome {
    Installed,    // every slot as asked
    Partial,      // some slots failed, others were changed
    Failed,       // nothing was written: refused before its first write, or every slot failed
    Interrupted,  // begun and never told how it ended: the program was cut short
};

// What a slot's installed screen was just before an install.
struct ScreenBefore {
    enum class Kind {
        NotKept,  // unknown, or fallen out of the bound: cannot be put back
        Absent,   // there was none: an undo removes the screen again
        Kept,     // in the store under hash, with its attributes
    };
    Kind kind = Kind::NotKept;
    std::string hash;
    fs::Attributes attributes;  // folder is never set

    bool operator==(const ScreenBefore&) const;
};
using ScreensBefore = std::array<ScreenBefore, kSlotCount>;

// A screen as the state files write it: "-" not kept, "none" absent,
// "HASH:rhsa" kept with the attributes it had; nothing for other text.
std::string formatScreen(const ScreenBefore& screen);
std::optional<ScreenBefore> parseScreen(std::string_view text);

// A file beside the three screens that a change wrote too (MSDOS.SYS, for
// the start-up screen's switch), and what it was just before: kept as a
// screen is, so that an undo puts it back.
struct KeptFile {
    std::string path;  // its Windows path, "c:\MSDOS.SYS"
    ScreenBefore before;

    bool operator==(const KeptFile&) const = default;
};

struct HistoryEntry {
    std::int64_t time = 0;  // seconds since the epoch
    std::string by;         // "Set as Current", "Randomizer", "vistrel install", ...
    std::string set;        // the set as named on the command line, "Originals"; "" for none
    InstallAction action = InstallAction::Install;
    InstallOutcome outcome = InstallOutcome::Installed;
    // A later change has put back what this one replaced: an undo for an
    // install or a redo, a redo for an undo.
    bool undone = false;
    std::string note;       // what went wrong, or what else there is to tell
    ScreensBefore before;   // what it replaced; NotKept throughout for undos older versions made
    std::optional<KeptFile> extra;  // the other file it wrote, for a change that wrote one

    // Whether what this entry replaced is kept whole, the other file it wrote
    // too, so that it can be put back.
    bool keptWhole() const;
    // Whether what it replaced can still be put back: it wrote something, is
    // not undone and is kept whole. An undo puts back what an install or a
    // redo replaced, a redo what an undo replaced.
    bool reversible() const;
    bool undoable() const { return reversible() && action != InstallAction::Undo; }
};

// The round of draws without repeats: the entries drawn since it began, and
// the one drawn last, which a new round never begins with.
struct DrawRound {
    std::string last;
    std::vector<std::string> drawn;
};

struct InstallState {
    std::vector<HistoryEntry> history;  // oldest first
    DrawRound round;
};

// Nothing when the text is not one that formatState gave (a damaged file).
std::optional<InstallState> parseState(std::string_view text);
std::string formatState(const InstallState& state);

// The newest entry an undo would work on: the newest install or redo not
// undone yet, passing over undos and what wrote nothing, when what it
// replaced is still kept; nothing otherwise.
const HistoryEntry* undoTarget(const InstallState& state);
HistoryEntry* undoTarget(InstallState& state);

// The undo a redo would work on: the newest undo not redone yet, passing
// over redos, redone undos and what wrote nothing, when no install has come
// since and what it replaced is kept; nothing otherwise.
const HistoryEntry* redoTarget(const InstallState& state);
HistoryEntry* redoTarget(InstallState& state);

// An entry's outcome as the history file and --json name it: "installed",
// "partial", "failed", "interrupted"; for an undo or a redo that came
// through whole "undo" or "redo", otherwise "undo partial" and the like.
std::string outcomeName(const HistoryEntry& entry);
// The outcome alone: "installed", "partial", "failed", "interrupted".
const char* outcomeName(InstallOutcome outcome);

// A history time as people read it, in local time: "2026-12-16 21:03:05".
std::string shownTime(std::int64_t time);
// The same as ISO 8601 with the offset from UTC: "2026-12-16T21:03:05+01:00".
std::string isoTime(std::int64_t time);

}  // namespace vistrel
