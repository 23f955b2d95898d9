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

enum class InstallOutcome {
    Installed,  // every slot as asked
    Partial,    // some slots failed, others were changed
    Failed,     // no slot was changed as asked
    Undo,       // an undo put back the screens from before an earlier install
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

struct HistoryEntry {
    std::int64_t time = 0;  // seconds since the epoch
    std::string by;         // "Set as Current", "Randomizer", "vistrel install", ...
    std::string set;        // the set as named on the command line, "Originals"; "" for none
    InstallOutcome outcome = InstallOutcome::Installed;
    bool undone = false;    // an undo has put back what it replaced
    std::string note;       // what went wrong, or what else there is to tell
    ScreensBefore before;   // NotKept throughout for an undo

    // Whether an undo can put back what this install replaced.
    bool undoable() const;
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

// The newest entry an undo would work on: the newest install not undone yet,
// when what it replaced is still kept; nothing otherwise.
const HistoryEntry* undoTarget(const InstallState& state);
HistoryEntry* undoTarget(InstallState& state);

const char* outcomeName(InstallOutcome outcome);

// A history time as people read it, in local time: "2026-12-16 21:03:05".
std::string shownTime(std::int64_t time);
// The same as ISO 8601 with the offset from UTC: "2026-12-16T21:03:05+01:00".
std::string isoTime(std::int64_t time);

}  // namespace vistrel
