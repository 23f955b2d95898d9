#include "library/commands/Install.h"

namespace vistrel {

namespace {

std::string slotFile(int slot) { return std::string(kScreenSlots[slot].fileName); }

SlotInstall installScreen(fs::FileSystem& fs, const ProgramValues& values, int slot, const std::string& source) {
    const std::string& installed = values.installPath(slot);
    SlotInstall done{source, std::nullopt};
    if (source.empty()) {
        if (!fs.exists(installed, fs::Filter::Hidden)) return done;
        if (auto removed = fs.remove(installed); !removed)
            done.failure = Failure{"The installed screen could not be removed.", {removed.error().message()}};
        return done;
    }
    if (auto copied = fs.copy(source, installed); !copied)
        done.failure = Failure{"The screen " + source + " could not be installed.", {copied.error().message()}};
    return done;
}

}  // namespace

std::string installSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key, int slot) {
    const std::string own = values.LibraryRoot + key + slotFile(slot);
    const std::string fromDefault = values.LibraryRoot + "Default\\" + slotFile(slot);
    const std::string fromOriginals = values.LibraryRoot + "Originals\\" + slotFile(slot);
    if (fs.exists(own, fs::Filter::Normal)) return own;
    if (key != "Originals\\" && fs.exists(fromDefault, fs::Filter::Normal)) return fromDefault;
    if (fs.exists(fromOriginals, fs::Filter::Normal)) return fromOriginals;
    return "";
}

InstallReport installSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    InstallReport report;
    for (int slot = 0; slot < kSlotCount; ++slot)
        report[slot] = installScreen(fs, values, slot, installSource(fs, values, key, slot));
    return report;
}

InstallReport restoreOriginals(fs::FileSystem& fs, const ProgramValues& values) {
    InstallReport report;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string original = values.LibraryRoot + "Originals\\" + slotFile(slot);
        const fs::Filter filter = slot == 0 ? fs::Filter::Normal : fs::Filter::Hidden;
        report[slot] = installScreen(fs, values, slot, fs.exists(original, filter) ? original : "");
    }
    return report;
}

void makeInstalledPlain(fs::FileSystem& fs, const ProgramValues& values) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        if (fs.exists(installed, fs::Filter::Hidden)) (void)fs.setNormal(installed);
    }
}

bool holdsScreens(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (fs.exists(values.LibraryRoot + key + slotFile(slot), fs::Filter::Hidden)) return true;
    }
    return false;
}

}  // namespace vistrel
