// vistrel history: the installs of this library on this drive, newest first.

#include <algorithm>

#include "cli/JsonText.h"
#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/state/StateFolder.h"
#include "platform/fs/ShownText.h"
#include "platform/fs/WinPath.h"

namespace vistrel::cli {

namespace {

// "undone", "partial: why", ...: what a line adds after the set.
std::string remarks(const HistoryEntry& entry) {
    std::string text;
    if (entry.outcome != InstallOutcome::Installed)
        text = std::string(outcomeName(entry.outcome)) + (entry.note.empty() ? "" : ":");
    if (!entry.note.empty()) text += (text.empty() ? "" : " ") + entry.note;
    if (entry.undone) text += text.empty() ? "undone" : " (undone)";
    return text;
}

}  // namespace

int history(const Invocation& call) {
    int status = kExitOk;
    Library library;
    const auto args = start(call, {"history", {"--json"}, {}, 0, 0, ""}, library, status);
    if (!args) return status;

    // Opened as an install opens it, so that a damaged history is set aside and told.
    auto opened = StateFolder::open(library.fs, library.values, library.stateHome);
    if (!opened) return fail(call, "history", Failure{"The history of installs could not be read.", {opened.error().message()}});
    const std::vector<HistoryEntry>& entries = opened->state.history;
    if (opened->setAside) status = fail(call, "history", *opened->setAside);

    if (args->has("--json")) {
        call.out << "[";
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            // Exact, but for the one backslash between the names of a path.
            call.out << (it == entries.rbegin() ? "\n" : ",\n") << "  {\"time\": " << jsonText(isoTime(it->time))
                     << ", \"by\": " << jsonText(it->by) << ", \"set\": " << jsonText(shownName(it->set))
                     << ", \"outcome\": \"" << outcomeName(*it) << "\", \"undone\": "
                     << (it->undone ? "true" : "false") << ", \"note\": " << jsonText(fs::singleBackslashes(it->note)) << "}";
        }
        call.out << (entries.empty() ? "]\n" : "\n]\n");
        return status;
    }
    if (entries.empty()) {
        call.out << "No install has been recorded for this library and drive yet.\n";
        return status;
    }
    // What the state file holds is outside text: each part escaped, so that
    // no part of a line can split it or act on the terminal.
    const auto byOf = [](const HistoryEntry& entry) { return fs::escapedText(entry.by); };
    const auto setOf = [](const HistoryEntry& entry) { return fs::escapedText(shownName(entry.set)); };
    std::size_t byWidth = 0, setWidth = 0;
    for (const HistoryEntry& entry : entries) {
        byWidth = std::max(byWidth, byOf(entry).size());
        setWidth = std::max(setWidth, setOf(entry).size());
    }
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string by = byOf(*it), set = setOf(*it), more = shown(remarks(*it));
        std::string line = shownTime(it->time) + "  " + by + std::string(byWidth - by.size(), ' ') + "  " + set;
        if (!more.empty()) line += std::string(setWidth - set.size(), ' ') + "  " + more;
        call.out << line << '\n';
    }
    return status;
}

}  // namespace vistrel::cli
