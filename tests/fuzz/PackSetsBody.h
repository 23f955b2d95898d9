#pragma once
// The fuzz body of the recogniser of a pack's listing: whatever names an
// archive lists, each file is a screen of exactly one set or skipped with a
// reason, no name that starts at a root or a drive or climbs with ".." is
// ever a screen, and every set's name becomes a plain folder name.

#include <set>

#include "library/commands/FolderName.h"
#include "library/import/PackSets.h"
#include "library/import/SetName.h"
#include "tests/fuzz/FuzzBodies.h"

namespace vistrel::fuzz {

// Input: one entry a line, its first byte its kind (f file, d folder, l link,
// o other, e encrypted file; anything else a file), the rest its name.
inline std::vector<import::PackEntry> packListing(std::string_view input) {
    std::vector<import::PackEntry> entries;
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        import::PackEntry entry;
        const char kind = line.empty() ? 'f' : line.front();
        if (!line.empty()) line.remove_prefix(1);
        entry.kind = kind == 'd' ? import::EntryKind::Folder
                     : kind == 'l' ? import::EntryKind::Link
                     : kind == 'o' ? import::EntryKind::Other
                                   : import::EntryKind::File;
        entry.encrypted = kind == 'e';
        entry.size = line.size();
        entry.name = std::string(line);
        entries.push_back(std::move(entry));
    }
    return entries;
}

inline bool reachesOut(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':')) return true;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The file's own name: the last part that is neither empty nor ".", as in
// "Sun/./logo.sys/".
inline std::string_view lastPart(std::string_view name) {
    std::string_view last;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    return last;
}

inline Finding packSetsCase(std::string_view input) {
    const std::vector<import::PackEntry> entries = packListing(input);
    import::ImportLimits limits;
    limits.entryBytes = 40;  // so that the size bound is reached too
    const import::PackSets found = import::findSets(entries, "pack", limits);

    std::vector<int> uses(entries.size(), 0);
    std::set<std::string> folders;
    for (const import::FoundSet& set : found.sets) {
        const std::string name = import::plainSetName(set.name);
        if (!isPlainFolderName(name) || name.front() == ' ' || name.back() == ' ' || name.front() == '.' ||
            name.back() == '.')
            return "set " + shown(set.name) + " is named " + shown(name);
        if (!folders.insert(set.folder).second) return "two sets of the folder " + shown(set.folder);
        bool any = false;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const int index = set.entries[std::size_t(slot)];
            if (index == import::kNoEntry) continue;
            any = true;
            const import::PackEntry& entry = entries.at(std::size_t(index));
            ++uses[std::size_t(index)];
            if (entry.kind != import::EntryKind::File || entry.encrypted || entry.size > limits.entryBytes)
                return shown(entry.name) + " is a screen, but no plain file within bounds";
            if (reachesOut(entry.name)) return shown(entry.name) + " reaches out of the pack, and is a screen";
            if (import::screenSlotOf(lastPart(entry.name)) != slot) return shown(entry.name) + " is no screen of slot " + std::to_string(slot);
        }
        if (!any) return "the set of " + shown(set.folder) + " holds no screen";
    }
    for (const import::SkippedEntry& skipped : found.skipped) {
        if (skipped.reason.empty()) return shown(skipped.name) + " is skipped without a reason";
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == skipped.name && entries[i].kind != import::EntryKind::Folder) ++uses[i];
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind == import::EntryKind::Folder) continue;
        // Entries of one name are counted for each: at least once each.
        if (uses[i] == 0) return shown(entries[i].name) + " is neither a screen nor skipped";
    }
    return std::nullopt;
}

}  // namespace vistrel::fuzz
