/*
 * Turns an InstallState into the text of a history file and back, and picks the entries that undo
 * and redo work on. The text is a header line, then lines of tab-separated fields for the round of
 * draws and for the history. formatState and parseState have to change together: parsing refuses
 * the whole text at the first line it does not know, so that a damaged file is not taken for a
 * shorter history. The searches for a target run from the newest entry back, and rely on the
 * history being oldest first and on the undone flags being up to date.
 */
#include "library/state/InstallState.h"

#include <charconv>
#include <ctime>

#include "library/state/ContentHash.h"
#include "library/state/StateText.h"

namespace vistrel {

namespace {

// parseState compares the whole line, so changing it makes the files written before unreadable.
constexpr std::string_view kHeader = "vistrel-state 1";
// Handed to escapeText because a bare tab inside a name or a note would shift the fields after it.
constexpr std::string_view kFieldSpecial = "\t";

struct OutcomeName {
    InstallOutcome outcome;
    const char* name;
};
// Read in both directions, by parseOutcome and by outcomeName, so a new outcome needs its row here
// to be written and read back.
constexpr OutcomeName kOutcomes[] = {{InstallOutcome::Installed, "installed"},
                                     {InstallOutcome::Partial, "partial"},
                                     {InstallOutcome::Failed, "failed"},
                                     {InstallOutcome::Interrupted, "interrupted"}};

const char* actionName(InstallAction action) {
    return action == InstallAction::Undo ? "undo" : action == InstallAction::Redo ? "redo" : "";
}

// "installed", "undo" (an undo that came through whole), "undo partial", ...
bool parseOutcome(std::string_view text, HistoryEntry& entry) {
    // Stays so when the text begins with neither action word, as in "partial".
    entry.action = InstallAction::Install;
    for (InstallAction action : {InstallAction::Undo, InstallAction::Redo}) {
        const std::string_view name = actionName(action);
        if (!text.starts_with(name)) continue;
        entry.action = action;
        text.remove_prefix(name.size());
        if (text.empty()) {
            entry.outcome = InstallOutcome::Installed;
            return true;
        }
        // "undo partial" has left " partial" by now; "undone" has left "ne" and is refused.
        if (!text.starts_with(' ')) return false;
        text.remove_prefix(1);
        if (text == "installed") return false;  // written as the action alone
        break;
    }
    for (const OutcomeName& o : kOutcomes)
        if (text == o.name) {
            entry.outcome = o.outcome;
            return true;
        }
    return false;
}

// Splits at each tab and keeps empty fields, and an empty line gives one empty field. The result
// therefore has at least one element, which lets parseState look at f[0] unchecked. The views
// point into the text of line, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

}  // namespace

std::string formatScreen(const ScreenBefore& screen) {
    switch (screen.kind) {
        case ScreenBefore::Kind::NotKept: return "-";
        case ScreenBefore::Kind::Absent: return "none";
        case ScreenBefore::Kind::Kept: break;
    }
    // A read-only screen with the archive flag gives "HASH:ra". With no flag set the text ends at
    // the colon, which parseScreen still asks for.
    std::string text = screen.hash + ":";
    const fs::Attributes& a = screen.attributes;
    if (a.readOnly) text += 'r';
    if (a.hidden) text += 'h';
    if (a.system) text += 's';
    if (a.archive) text += 'a';
    return text;
}

std::optional<ScreenBefore> parseScreen(std::string_view text) {
    ScreenBefore screen;
    if (text == "-") return screen;
    if (text == "none") {
        screen.kind = ScreenBefore::Kind::Absent;
        return screen;
    }
    const std::size_t colon = text.find(':');
    // The hash later serves as a file name in the stores, so only the form contentHash gives is
    // let through.
    if (colon == std::string_view::npos || !isContentHash(text.substr(0, colon))) return std::nullopt;
    screen.kind = ScreenBefore::Kind::Kept;
    screen.hash = std::string(text.substr(0, colon));
    for (char c : text.substr(colon + 1)) {
        bool* flag = c == 'r' ? &screen.attributes.readOnly
                     : c == 'h' ? &screen.attributes.hidden
                     : c == 's' ? &screen.attributes.system
                     : c == 'a' ? &screen.attributes.archive
                                : nullptr;
        // Refuses an unknown letter, and a repeated one too: in "rr" the flag is already set when
        // the second r comes.
        if (!flag || *flag) return std::nullopt;
        *flag = true;
    }
    return screen;
}

namespace {

std::optional<HistoryEntry> parseEntry(const std::vector<std::string_view>& f) {
    // install, time, outcome, undone, by, set, note and the three screens;
    // then the path of the other file the change wrote, and what it was,
    // for one that wrote one
    if (f.size() != 10 && f.size() != 12) return std::nullopt;
    HistoryEntry entry;
    const auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), entry.time);
    // from_chars stops at the first character that does not belong to the number: "12x" gives 12
    // with end before the x, which the comparison refuses. An empty field or a number too large
    // for time shows in ec.
    if (ec != std::errc() || end != f[1].data() + f[1].size()) return std::nullopt;
    if (!parseOutcome(f[2], entry) || (f[3] != "0" && f[3] != "1")) return std::nullopt;
    entry.undone = f[3] == "1";
    auto by = unescapeText(f[4]), set = unescapeText(f[5]), note = unescapeText(f[6]);
    if (!by || !set || !note) return std::nullopt;
    entry.by = std::move(*by);
    entry.set = std::move(*set);
    entry.note = std::move(*note);
    // The slots follow the note in slot order, as formatState writes them from before.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        auto screen = parseScreen(f[7 + slot]);
        if (!screen) return std::nullopt;
        entry.before[slot] = std::move(*screen);
    }
    if (f.size() == 12) {
        auto path = unescapeText(f[10]);
        auto before = parseScreen(f[11]);
        // An empty path is refused, so an entry whose extra has one must not reach formatState:
        // the text could not be read back.
        if (!path || path->empty() || !before) return std::nullopt;
        entry.extra = KeptFile{std::move(*path), std::move(*before)};
    }
    return entry;
}

}  // namespace

// The folder flag is left out of the comparison, as formatScreen leaves it out of the text.
bool ScreenBefore::operator==(const ScreenBefore& other) const {
    const fs::Attributes &a = attributes, &b = other.attributes;
    return kind == other.kind && hash == other.hash && a.readOnly == b.readOnly && a.hidden == b.hidden &&
           a.system == b.system && a.archive == b.archive;
}

// An absent screen counts as kept, since putting it back means removing what is there now.
bool HistoryEntry::keptWhole() const {
    for (const ScreenBefore& screen : before)
        if (screen.kind == ScreenBefore::Kind::NotKept) return false;
    return !extra || extra->before.kind != ScreenBefore::Kind::NotKept;
}

// Partial and interrupted entries pass, as they may have changed some slots.
bool HistoryEntry::reversible() const { return !undone && outcome != InstallOutcome::Failed && keptWhole(); }

const char* outcomeName(InstallOutcome outcome) {
    for (const OutcomeName& o : kOutcomes)
        if (o.outcome == outcome) return o.name;
    return "";
}

// parseOutcome refuses "undo installed", so the short form for a change that came through whole
// must stay in step with it.
std::string outcomeName(const HistoryEntry& entry) {
    const std::string name = outcomeName(entry.outcome);
    if (entry.action == InstallAction::Install) return name;
    const std::string action = actionName(entry.action);
    return entry.outcome == InstallOutcome::Installed ? action : action + " " + name;
}

namespace {

std::string formatTime(std::int64_t time, const char* format) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    // strftime returns the number of characters written, or 0 when the text does not fit, and the
    // string is then empty.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

}  // namespace

std::string shownTime(std::int64_t time) { return formatTime(time, "%Y-%m-%d %H:%M:%S"); }

std::string isoTime(std::int64_t time) {
    std::string text = formatTime(time, "%Y-%m-%dT%H:%M:%S%z");  // +0100
    // Two from the end turns "+0100" into "+01:00". The size test keeps the subtraction from
    // wrapping round on an empty text.
    if (text.size() >= 5) text.insert(text.size() - 2, ":");
    return text;
}

std::optional<InstallState> parseState(std::string_view text) {
    InstallState state;
    bool first = true;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = text.substr(start, stop - start);
        start = stop + 1;
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        const std::vector<std::string_view> f = fields(line);
        if (f[0] == "install") {
            auto entry = parseEntry(f);
            if (!entry) return std::nullopt;
            state.history.push_back(std::move(*entry));
            continue;
        }
        // An empty line is refused here as well, since its single field makes the count 1.
        if (f.size() != 2 || (f[0] != "last" && f[0] != "drawn")) return std::nullopt;
        auto key = unescapeText(f[1]);
        if (!key) return std::nullopt;
        if (f[0] == "last")
            state.round.last = std::move(*key);
        else
            state.round.drawn.push_back(std::move(*key));
    }
    if (first) return std::nullopt;  // not even the header
    return state;
}

std::string formatState(const InstallState& state) {
    std::string text(kHeader);
    text += '\n';
    // An empty last gets no line, and parseState then leaves it empty.
    if (!state.round.last.empty()) text += "last\t" + escapeText(state.round.last, kFieldSpecial) + "\n";
    for (const std::string& key : state.round.drawn) text += "drawn\t" + escapeText(key, kFieldSpecial) + "\n";
    for (const HistoryEntry& entry : state.history) {
        text += "install\t" + std::to_string(entry.time) + "\t" + outcomeName(entry) + "\t" +
                (entry.undone ? "1" : "0") + "\t" + escapeText(entry.by, kFieldSpecial) + "\t" +
                escapeText(entry.set, kFieldSpecial) + "\t" + escapeText(entry.note, kFieldSpecial);
        for (const ScreenBefore& screen : entry.before) text += "\t" + formatScreen(screen);
        // Only then, so that a history without such a change reads as it always did.
        if (entry.extra) text += "\t" + escapeText(entry.extra->path, kFieldSpecial) + "\t" + formatScreen(entry.extra->before);
        text += '\n';
    }
    return text;
}

// The first entry not passed over decides. When its screens were let go the answer is nullptr and
// not an older entry, whose screens date from before this one. With install A, install B (undone)
// and the undo of B, the search passes the undo and B and settles on A.
HistoryEntry* undoTarget(InstallState& state) {
    for (auto it = state.history.rbegin(); it != state.history.rend(); ++it) {
        if (it->outcome == InstallOutcome::Failed || it->action == InstallAction::Undo || it->undone) continue;
        return it->undoable() ? &*it : nullptr;
    }
    return nullptr;
}

// The cast only borrows the search above, which changes nothing in the state.
const HistoryEntry* undoTarget(const InstallState& state) { return undoTarget(const_cast<InstallState&>(state)); }

HistoryEntry* redoTarget(InstallState& state) {
    for (auto it = state.history.rbegin(); it != state.history.rend(); ++it) {
        if (it->outcome == InstallOutcome::Failed || it->action == InstallAction::Redo) continue;
        // An install since the undo has moved on from what it put back.
        if (it->action == InstallAction::Install) return nullptr;
        // With undo B, undo A and then a redo of A, the search passes the redo and the undone undo
        // of A, and reaches the undo of B.
        if (it->undone) continue;
        return it->reversible() ? &*it : nullptr;
    }
    return nullptr;
}

const HistoryEntry* redoTarget(const InstallState& state) { return redoTarget(const_cast<InstallState&>(state)); }

}  // namespace vistrel
