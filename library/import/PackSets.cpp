/*
 * Turns a pack's listing into sets from names, kinds and claimed sizes, before any bytes are read.
 * findSets splits each name into folders and file, turns away what may not be placed, asks
 * screenSlotOf which screen the rest stand for, and groups them by folder. A filled slot holds an
 * index into the caller's entries, so the listing has to keep its order until the bytes are read.
 * An entry that is no folder ends up either in a slot or in skipped with a reason. openPack uses
 * screenExtension too, so the extension list also decides which files are never tried as archives.
 */
#include "library/import/PackSets.h"

#include <algorithm>
#include <map>

#include "platform/text/Ascii.h"

namespace vistrel::import {

namespace {

// ".sys" and the pictures Qt's readers take (the extra formats included).
constexpr std::string_view kScreenExtensions[] = {"sys", "bmp", "dib", "rle", "gif", "jpg", "jpeg", "jpe",
                                                  "png", "webp", "tif", "tiff", "tga", "pbm", "pgm", "ppm"};

// A name as the pack's folders and file, or why it may not be used: nothing
// is ever placed by a name that starts at a root or a drive or climbs up.
struct SplitName {
    std::vector<std::string> parts;
    // While this is "", parts holds at least one name, so parts.back() may be used.
    std::string refusal;
};

SplitName split(std::string_view name) {
    SplitName out;
    if (name.empty()) {
        out.refusal = "an entry without a name";
        return out;
    }
    if (name.front() == '/' || name.front() == '\\') {
        out.refusal = "an absolute name, never followed";
        return out;
    }
    if (name.size() >= 2 && name[1] == ':') {
        out.refusal = "a name with a drive letter, never followed";
        return out;
    }
    // Both separators count, whatever system the pack came from. With "a//./b/" the empty and "."
    // pieces drop out and parts is {a, b}; start may equal name.size() after a trailing separator,
    // where substr still gives an empty piece.
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            out.parts.clear();
            out.refusal = "a name that climbs out with \"..\", never followed";
            return out;
        }
        if (!part.empty() && part != ".") out.parts.emplace_back(part);
        start = end + 1;
    }
    // Names such as "./" end here. findSets compares this exact text to pass over such folder
    // entries silently, so both places must change together.
    if (out.parts.empty()) out.refusal = "an entry without a name";
    return out;
}

// The first count parts with '/' between them, whichever separator the pack used. A count of 0
// gives "", which stands for the top of the pack.
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? "/" : "") + parts[i];
    return out;
}


// Which of two files for one slot of a folder is the screen: the ".sys" one,
// else the first listed.
bool better(std::string_view candidate, std::string_view current) {
    // On a tie, two ".sys" files or two pictures, the result is false and the one listed first
    // keeps the slot.
    const auto isSys = [](std::string_view n) { return n.size() >= 4 && text::sameName(n.substr(n.size() - 4), ".sys"); };
    return isSys(candidate) && !isSys(current);
}

}  // namespace

bool screenExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = fileName.substr(dot + 1);
    return std::any_of(std::begin(kScreenExtensions), std::end(kScreenExtensions),
                       [&](std::string_view known) { return text::sameName(known, extension); });
}

int screenSlotOf(std::string_view fileName) {
    if (!screenExtension(fileName)) return -1;
    const std::string_view stem = fileName.substr(0, fileName.rfind('.'));
    // Only the part before the dot is compared with the slot's own file name, so any accepted
    // extension fits: "LOGOW.GIF" gives the stem "LOGOW" and slot 1.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string_view file = kScreenSlots[slot].fileName;
        if (text::sameName(stem, file.substr(0, file.find('.')))) return slot;
    }
    return -1;
}

std::string withoutExtensions(std::string_view fileName) {
    std::string_view name = fileName;
    // A second round runs only when ".tar" stands before the last dot. "Sunsets.tar.gz" has its
    // last dot at 11 and ".tar" at 7, so ".gz" goes first and ".tar" next. A name whose only dot
    // is its first character stays whole.
    for (int round = 0; round < 2; ++round) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0) break;
        const bool compressed = round == 0 && dot >= 4 && text::sameName(name.substr(dot - 4, 4), ".tar");
        name = name.substr(0, dot);
        if (!compressed) break;
    }
    return std::string(name);
}

PackSets findSets(const std::vector<PackEntry>& entries, std::string_view packName, const ImportLimits& limits) {
    PackSets out;
    std::map<std::string, std::size_t> byFolder;  // folder -> index into out.sets
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& entry = entries[i];
        if (entry.kind == EntryKind::Folder) {
            // A folder is looked at only for the names below it; a bad one is still told.
            if (!entry.nameProblem.empty()) {
                out.skipped.push_back({entry.name, entry.nameProblem});
            } else if (SplitName name = split(entry.name); !name.refusal.empty() && name.refusal != "an entry without a name") {
                out.skipped.push_back({entry.name, name.refusal});
            }
            continue;
        }
        const SplitName name = split(entry.name);
        // The first reason found is the one reported, so the order of these checks decides what
        // the user is told. A problem found while listing comes before anything split says about
        // the name.
        std::string reason = entry.nameProblem.empty() ? name.refusal : entry.nameProblem;
        if (reason.empty() && entry.kind == EntryKind::Link) reason = "a link, never followed";
        if (reason.empty() && entry.kind == EntryKind::Other) reason = "not a plain file";
        if (reason.empty() && entry.encrypted) reason = "encrypted";
        // back() is reached only without a reason, when split has left at least one part.
        const int slot = reason.empty() ? screenSlotOf(name.parts.back()) : -1;
        if (reason.empty() && slot < 0) reason = "not a screen";
        if (reason.empty() && entry.sizeKnown && entry.size > limits.entryBytes)
            reason = "larger than any picture Vistrel reads (" + megabytes(limits.entryBytes) + ")";
        if (!reason.empty()) {
            out.skipped.push_back({entry.name, reason});
            continue;
        }
        const std::string folder = joined(name.parts, name.parts.size() - 1);
        // For "a/b/LOGOW.GIF" the key is "a/b" and the set's name is "b". The key is compared byte
        // by byte, so folders that differ only in letter case make separate sets.
        auto [at, added] = byFolder.try_emplace(folder, out.sets.size());
        if (added) {
            FoundSet set;
            set.folder = folder;
            set.name = folder.empty() ? std::string(packName) : name.parts[name.parts.size() - 2];
            out.sets.push_back(std::move(set));
        }
        // This reference points into out.sets and holds for the rest of this round, since a set is
        // added only above it.
        int& held = out.sets[at->second].entries[std::size_t(slot)];
        const std::string sameScreen = "another file for " + slotFile(slot) + " in this folder";
        if (held == kNoEntry) {
            held = int(i);
        } else if (better(entry.name, entries[std::size_t(held)].name)) {
            // The entry that loses its slot is reported as skipped here, after it had been
            // accepted earlier.
            out.skipped.push_back({entries[std::size_t(held)].name, sameScreen});
            held = int(i);
        } else {
            out.skipped.push_back({entry.name, sameScreen});
        }
    }
    return out;
}

PackSets pictureSet(std::string_view fileName) {
    PackSets out;
    FoundSet set;
    set.name = withoutExtensions(fileName);
    // A name that fits no slot gives -1, which max turns into slot 0. The stored 0 is the entry's
    // index, matching the single entry PicturePack lists.
    set.entries[std::size_t(std::max(screenSlotOf(fileName), 0))] = 0;
    out.sets.push_back(std::move(set));
    return out;
}

}  // namespace vistrel::import
