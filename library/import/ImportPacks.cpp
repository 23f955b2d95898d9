#include "library/import/ImportPacks.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>

#include "library/Links.h"
#include "library/ScreenCheck.h"
#include "library/import/ImportStaging.h"
#include "library/import/PackSets.h"
#include "library/import/PackSource.h"
#include "library/import/SetName.h"
#include "platform/fs/ShownFile.h"

namespace vistrel::import {

namespace {

// A pack listed and its sets found, before any of it is read.
struct ListedPack {
    std::string shown;  // the path as given
    std::unique_ptr<PackSource> source;
    PackListing listing;
    PackSets found;
};

// A set written whole under its temporary name, waiting to be put in place.
struct Staged {
    std::string temp, base;
    std::vector<std::string> files;
    ImportedSet made;
};

// A set whose screens are being read; made once its last one is in.
struct OpenSet {
    const FoundSet* found = nullptr;
    std::array<std::optional<MadeScreen>, kSlotCount> screens;
    std::array<std::string, kSlotCount> from;
    std::size_t lastEntry = 0;
    bool done = false;
};

class Importer {
public:
    Importer(fs::FileSystem& fs, const std::string& libraryRoot, const ImportRequest& request)
        : fs_(fs), root_(libraryRoot), request_(request), staging_(fs, libraryRoot) {}

    ImportReport run() {
        std::vector<ListedPack> packs;
        for (const std::filesystem::path& path : request_.paths) {
            if (auto pack = list(path)) packs.push_back(std::move(*pack));
        }
        for (const ListedPack& pack : packs)
            for (const FoundSet& set : pack.found.sets)
                for (int entry : set.entries) progress_.total += entry != kNoEntry;
        if (!request_.dryRun && !packs.empty()) {
            const std::string target = root_ + request_.groupKey;
            if (const std::string link = linkOnTheWay(fs_, target.substr(0, target.size() - 1) + "\\x"); !link.empty()) {
                report_.problems.push_back("Nothing was imported: " + linkLeftAlone(fs_, link));
                return std::move(report_);
            }
        }
        for (ListedPack& pack : packs) {
            if (!read(pack)) {
                report_.cancelled = true;
                break;
            }
        }
        // A cancel too keeps the sets written whole.
        settle();
        progress_.file.clear();
        if (request_.progress) request_.progress(progress_);
        return std::move(report_);
    }

private:
    std::optional<ListedPack> list(const std::filesystem::path& path) {
        ListedPack pack;
        pack.shown = path.string();
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            report_.problems.push_back(pack.shown + ": " + (ec ? ec.message() : "no such file or folder"));
            return std::nullopt;
        }
        pack.source = openPack(path);
        pack.listing = pack.source->list(request_.limits);
        if (!pack.listing.refusal.empty()) {
            report_.problems.push_back(pack.shown + ": nothing was imported, " + pack.listing.refusal);
            return std::nullopt;
        }
        // Screens at the top of a folder or archive are named after it.
        std::filesystem::path named = path.lexically_normal();
        if (!named.has_filename()) named = named.parent_path();
        if (named.filename().empty() || named.filename() == ".")
            named = std::filesystem::absolute(path, ec).lexically_normal().parent_path();
        pack.found = pack.source->kind() == PackKind::Picture
                         ? pictureSet(named.filename().string())
                         : findSets(pack.listing.entries, withoutExtensions(named.filename().string()), request_.limits);
        for (const SkippedEntry& skipped : pack.found.skipped)
            report_.skipped.push_back({shownEntry(pack, skipped.name), skipped.reason});
        return pack;
    }

    static std::string shownEntry(const ListedPack& pack, const std::string& name) {
        return pack.source->kind() == PackKind::Picture ? pack.shown : pack.shown + ": " + name;
    }

    // Reads the pack's screens and makes its sets; false when cancelled.
    bool read(ListedPack& pack) {
        std::vector<OpenSet> sets(pack.found.sets.size());
        std::map<std::size_t, std::pair<std::size_t, int>> owner;  // entry -> set, slot
        for (std::size_t s = 0; s < sets.size(); ++s) {
            sets[s].found = &pack.found.sets[s];
            for (int slot = 0; slot < kSlotCount; ++slot) {
                const int entry = sets[s].found->entries[std::size_t(slot)];
                if (entry == kNoEntry) continue;
                owner[std::size_t(entry)] = {s, slot};
                sets[s].lastEntry = std::max(sets[s].lastEntry, std::size_t(entry));
            }
        }
        std::vector<std::size_t> wanted;
        for (const auto& [entry, where] : owner) wanted.push_back(entry);

        bool cancelled = false;
        std::set<std::size_t> reached;
        const ReadStop stop = pack.source->read(wanted, request_.limits, [&](EntryBytes got) {
            const auto [s, slot] = owner.at(got.index);
            OpenSet& set = sets[s];
            const std::string shown = shownEntry(pack, pack.listing.entries[got.index].name);
            progress_.file = shown;
            if (request_.progress && !request_.progress(progress_)) {
                cancelled = true;
                return false;
            }
            ++progress_.done;
            reached.insert(got.index);
            std::string error = got.error;
            if (error.empty()) {
                if (auto made = request_.makeScreen(std::move(got.bytes), error)) {
                    set.screens[std::size_t(slot)] = std::move(*made);
                    set.from[std::size_t(slot)] = shown;
                }
            }
            if (!error.empty()) report_.skipped.push_back({shown, error});
            if (got.index == set.lastEntry) make(set);
            return true;
        });
        if (cancelled) return false;
        // Where a damaged pack stopped is said once: where its screens were
        // read, else where its listing ended. The entry it stopped inside is
        // named there and nowhere else.
        const std::string stopped = stop.where.empty() ? pack.listing.stopped : stop.where;
        if (!stopped.empty()) report_.problems.push_back(pack.shown + ": damaged; read up to where it stopped, " + stopped);
        // What a damaged pack cut short is made of the screens that were read whole.
        for (OpenSet& set : sets) {
            if (set.done) continue;
            for (int slot = 0; slot < kSlotCount; ++slot) {
                const int entry = set.found->entries[std::size_t(slot)];
                if (stopped.empty() || entry == kNoEntry || reached.count(std::size_t(entry)) || std::size_t(entry) == stop.inside) continue;
                report_.skipped.push_back({shownEntry(pack, pack.listing.entries[std::size_t(entry)].name),
                                           "not reached: the pack is damaged before it"});
            }
            make(set);
        }
        return true;
    }

    void make(OpenSet& set) {
        set.done = true;
        if (std::none_of(set.screens.begin(), set.screens.end(), [](const auto& s) { return s.has_value(); })) return;
        Staged staged;
        staged.base = plainSetName(set.found->name);
        ImportedSet& made = staged.made;
        made.name = freeSetName(fs_, root_, request_.groupKey, staged.base, taken_);
        taken_.insert(made.name);
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (set.screens[std::size_t(slot)])
                made.screens.push_back({slot, set.from[std::size_t(slot)], set.screens[std::size_t(slot)]->converted});
        if (request_.dryRun) {
            made.key = request_.groupKey + made.name;
            report_.sets.push_back(std::move(made));
        } else if (stage(set, staged)) {
            staged_.push_back(std::move(staged));
        }
        // Written: the memory serves the next set's screens.
        set.screens = {};
        if (request_.dryRun) return;
    }

    // The set written into the import's own folder beside its place, under a
    // number; a failure takes back what it wrote.
    bool stage(const OpenSet& set, Staged& staged) {
        const fs::Result<std::string> staging = staging_.folder();
        if (!staging) return fail(staged, staging.error().message());
        staged.temp = *staging + "\\" + std::to_string(++made_);
        if (auto created = fs_.makeFolder(staged.temp); !created) return fail(staged, created.error().message());
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (!set.screens[std::size_t(slot)]) continue;
            const std::string file = staged.temp + "\\" + slotFile(slot);
            if (auto done = fs_.createFile(file, set.screens[std::size_t(slot)]->bytes); !done)
                return fail(staged, done.error().message());
            staged.files.push_back(file);
        }
        return true;
    }

    // The staged sets on disk, then each renamed into place: a crash leaves a
    // set whole, or not there (still in the import's hidden folder). Once for
    // the whole import, as the tree shows the new sets once: a flush of the
    // drive for each set cost more than the rest of the import.
    void settle() {
        if (staged_.empty()) {
            (void)staging_.close();  // nothing was staged: an empty folder left over is cleared next time
            return;
        }
        if (auto flushed = fs_.flush(folder()); !flushed)
            report_.problems.push_back("The new sets may not be on disk yet: " + flushed.error().message());
        for (Staged& staged : staged_) {
            ImportedSet& made = staged.made;
            for (int tries = 0;; ++tries) {
                const fs::Status renamed = fs_.rename(staged.temp, folder() + made.name);
                if (renamed) {
                    made.key = request_.groupKey + made.name;
                    report_.sets.push_back(std::move(made));
                    break;
                }
                // Another program took the name meanwhile: the next free one.
                if (renamed.error().code != fs::ErrorCode::Exists || tries == 10) {
                    fail(staged, renamed.error().message());
                    break;
                }
                made.name = freeSetName(fs_, root_, request_.groupKey, staged.base, taken_);
                taken_.insert(made.name);
            }
        }
        staged_.clear();
        if (auto removed = staging_.close(); !removed)
            report_.problems.push_back("The import's own folder stays: " + removed.error().message());
    }

    bool fail(const Staged& staged, const std::string& reason) {
        // Taken back as far as it goes: what stays lies hidden in the staging folder, cleared next time.
        for (const std::string& file : staged.files) (void)fs_.remove(file);
        (void)fs_.removeFolder(staged.temp);
        report_.problems.push_back("The set " + fs::knownPath(fs_, folder() + staged.made.name) + " could not be made: " + reason);
        return false;
    }

    std::string folder() const { return root_ + request_.groupKey; }

    fs::FileSystem& fs_;
    const std::string& root_;
    const ImportRequest& request_;
    ImportReport report_;
    ImportProgress progress_;
    TakenNames taken_;
    int made_ = 0;
    std::vector<Staged> staged_;  // written whole, not yet in place
    ImportStaging staging_;       // the folder they are written in
};

}  // namespace

std::optional<MadeScreen> keepShowableScreen(std::string bytes, std::string& error) {
    const ScreenCheck check = checkScreen(bytes, bytes.size());
    if (check.showable()) return MadeScreen{std::move(bytes), false};
    error = "Windows cannot show it, and no converter was given";
    return std::nullopt;
}

ImportReport importPacks(fs::FileSystem& fs, const std::string& libraryRoot, const ImportRequest& request) {
    return Importer(fs, libraryRoot, request).run();
}

}  // namespace vistrel::import
