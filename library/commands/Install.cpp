/*
 * Installs a set's screens or restores the originals: one source path is chosen per slot, then
 * installScreens carries out all of them. An empty source means that the slot's installed screen
 * is deleted. A failure is noted in its own slot's report and the other slots still go on.
 */
#include "library/commands/Install.h"

#include <utility>
#include <vector>

#include "library/commands/Originals.h"
#include "library/commands/ScreenSources.h"

namespace vistrel {

namespace {

std::string slotFile(int slot) { return std::string(kScreenSlots[slot].fileName); }

// Copies each slot's source over its installed screen, the copies together
// (fewer steps on a disk image), and deletes the installed screen of a slot
// that has no source.
InstallReport installScreens(fs::FileSystem& fs, const ProgramValues& values,
                             const std::array<std::string, kSlotCount>& sources) {
    InstallReport report;
    std::vector<std::pair<std::string, std::string>> copies;
    // Runs parallel to copies, whose positions are not slot numbers: if slot 0 has no source, the
    // first copy belongs to a later slot.
    std::vector<int> copiedSlots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        report[slot].source = sources[slot];
        // Asked before the installed screen is touched. A returned text becomes the failure's
        // reason, and the slot is then neither overwritten nor deleted.
        if (auto kept = keepUnsavedSystemScreen(fs, values, slot)) {
            report[slot].failure = Failure{sources[slot].empty() ? "The installed screen could not be removed."
                                                                 : "The screen " + sources[slot] + " could not be installed.",
                                           {*kept}};
            continue;
        }
        if (!sources[slot].empty()) {
            copies.emplace_back(sources[slot], installed);
            copiedSlots.push_back(slot);
            continue;
        }
        // With nothing installed there is nothing to delete, and the slot counts as done.
        if (!fs.exists(installed, fs::Filter::Hidden)) continue;
        if (auto removed = fs.remove(installed); !removed)
            report[slot].failure = Failure{"The installed screen could not be removed.", {removed.error().message()}};
    }
    // Runs after the loop, so deletions come before any copy. The results are read in the order
    // the copies were queued.
    const std::vector<fs::Status> copied = fs.copyAll(copies, false);
    for (std::size_t k = 0; k < copied.size(); ++k) {
        if (copied[k]) continue;
        const int slot = copiedSlots[k];
        report[slot].failure =
            Failure{"The screen " + sources[slot] + " could not be installed.", {copied[k].error().message()}};
    }
    return report;
}

}  // namespace

InstallReport installSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    std::array<std::string, kSlotCount> sources;
    // Every source is settled before the first copy or deletion, so no choice is affected by a
    // half-finished install.
    for (int slot = 0; slot < kSlotCount; ++slot) sources[slot] = installSource(fs, values, key, slot);
    return installScreens(fs, values, sources);
}

InstallReport restoreOriginals(fs::FileSystem& fs, const ProgramValues& values) {
    std::array<std::string, kSlotCount> sources;
    for (int slot = 0; slot < kSlotCount; ++slot) sources[slot] = restoreSource(fs, values, slot);
    return installScreens(fs, values, sources);
}

// One screen in any slot is enough. The key must end in a backslash, as the file name is joined
// straight on.
bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (fs.exists(values.LibraryRoot + key + slotFile(slot), fs::Filter::Hidden)) return true;
    }
    return false;
}

}  // namespace vistrel
