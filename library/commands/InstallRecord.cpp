/*
 * Takes a picture of the installed screens before an install and turns it into a history entry
 * afterwards. The constructor opens the state folder and reads each slot's bytes, hash and
 * attributes; the install then runs elsewhere, and record() stores the old bytes, appends the
 * entry and saves the state. Without an opened state folder nothing is read, and record() returns
 * just that failure.
 */
#include "library/commands/InstallRecord.h"

#include <chrono>

#include "library/state/ContentHash.h"

namespace vistrel {

InstalledNow readInstalledNow(const fs::FileSystem& fs, const ProgramValues& values) {
    InstalledNow now;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& path = values.installPath(slot);
        ScreenBefore& screen = now.screens[slot];
        auto attributes = fs.attributes(path);
        if (!attributes) {
            // Only a definite "not found" makes a slot Absent. Another error, a folder at the path
            // or a failed read leaves the default kind, so an unread screen is not mistaken for a
            // missing one.
            if (attributes.error().code == fs::ErrorCode::NotFound) screen.kind = ScreenBefore::Kind::Absent;
            continue;
        }
        if (attributes->folder) continue;
        auto bytes = fs.readFile(path);
        if (!bytes) continue;
        screen.kind = ScreenBefore::Kind::Kept;
        screen.hash = contentHash(*bytes);
        screen.attributes = *attributes;
        now.bytes[slot] = std::move(bytes.value());
    }
    return now;
}

InstallOutcome outcomeOf(const InstallReport& report) {
    int failed = 0;
    for (const SlotInstall& slot : report) failed += slot.failure ? 1 : 0;
    // With three slots, one or two failures give Partial and three give Failed.
    return failed == 0 ? InstallOutcome::Installed : failed == kSlotCount ? InstallOutcome::Failed : InstallOutcome::Partial;
}

std::string noteOf(const InstallReport& report) {
    std::string note;
    for (const SlotInstall& slot : report)
        if (slot.failure) note += (note.empty() ? "" : " ") + slot.failure->heading;
    return note;
}

std::string recordedName(const std::string& key) {
    // Takes off one backslash at most; a key without one, such as "First", comes back unchanged.
    return !key.empty() && key.back() == '\\' ? key.substr(0, key.size() - 1) : key;
}

Failure unrecorded(const fs::Error& error) {
    return Failure{"The install could not be recorded in Vistrel's history.", {error.message()}};
}

InstallRecorder::InstallRecorder(const fs::FileSystem& fs, const ProgramValues& values,
                                 const std::filesystem::path& stateHome)
    : folder_(StateFolder::open(fs, values, stateHome)) {
    if (folder_) before_ = readInstalledNow(fs, values);
}

Failures InstallRecorder::record(const std::string& by, const std::string& set, InstallOutcome outcome,
                                 const std::string& note) {
    if (!folder_) return {unrecorded(folder_.error())};
    StateFolder& folder = folder_.value();
    Failures failures;
    if (folder.setAside) failures.push_back(Failure{*folder.setAside, {}});

    HistoryEntry entry;
    entry.time = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    entry.by = by;
    entry.set = set;
    entry.outcome = outcome;
    entry.note = note;
    // This is a copy, so downgrading a slot below leaves before_ as it was read.
    entry.before = before_.screens;
    // A screen that cannot be kept leaves the install without an undo, not unrecorded.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ScreenBefore& screen = entry.before[slot];
        if (screen.kind != ScreenBefore::Kind::Kept) continue;
        // The bytes can be dereferenced because readInstalledNow sets them whenever it sets Kept.
        // Keeping comes before save(), so the written entry does not promise an undo for a screen
        // that keep() refused.
        if (!folder.keep(screen.hash, *before_.bytes[slot])) screen = ScreenBefore{};
    }
    folder.state.history.push_back(std::move(entry));
    if (fs::Status saved = folder.save(); !saved) failures.push_back(unrecorded(saved.error()));
    return failures;
}

}  // namespace vistrel
