#include "library/commands/ScreenSources.h"

#include "library/Links.h"

namespace vistrel {

namespace {


// Set as Current's choice for a slot that the set has no screen of its own for.
std::string fallbackSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key, int slot) {
    const std::string fromDefault = defaultScreen(values, slot);
    // For "Originals\" the path tried next is the one installSource has just failed to find, so a
    // screen missing there ends as "".
    if (key != "Originals\\" && fs.exists(fromDefault, fs::Filter::Normal)) return fromDefault;
    const std::string fromOriginals = originalScreen(values, slot);
    if (fs.exists(fromOriginals, fs::Filter::Normal)) return fromOriginals;
    return "";
}

// A screen reached through a link lies elsewhere: it is shown, not changed.
void makePlain(fs::FileSystem& fs, const std::string& file) {
    // The status is dropped: after a refusal the file keeps its attributes, and a later lookup
    // with the Normal filter passes it over.
    if (linkOnTheWay(fs, file).empty()) (void)fs.setNormal(file);
}

}  // namespace

std::string originalScreen(const ProgramValues& values, int slot) {
    return values.LibraryRoot + "Originals\\" + slotFile(slot);
}

std::string defaultScreen(const ProgramValues& values, int slot) {
    return values.LibraryRoot + "Default\\" + slotFile(slot);
}

std::string installSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& key, int slot) {
    // key must end in a backslash, as nothing is put between it and the file name.
    const std::string own = values.LibraryRoot + key + slotFile(slot);
    if (fs.exists(own, fs::Filter::Normal)) return own;
    return fallbackSource(fs, values, key, slot);
}

std::string restoreSource(const fs::FileSystem& fs, const ProgramValues& values, int slot) {
    const std::string original = originalScreen(values, slot);
    return fs.exists(original, slot == 0 ? fs::Filter::Normal : fs::Filter::Hidden) ? original : "";
}

std::string randomSource(const fs::FileSystem& fs, const ProgramValues& values, const std::string& chosenFolder,
                         int slot) {
    if (!chosenFolder.empty() && fs.exists(chosenFolder + slotFile(slot), fs::Filter::Normal))
        return chosenFolder + slotFile(slot);
    if (fs.exists(values.LibraryRoot + "default", fs::Filter::Folders)) return values.LibraryRoot + "default\\" + slotFile(slot);
    return values.LibraryRoot + "originals\\" + slotFile(slot);
}

SetPreview previewSet(fs::FileSystem& fs, const ProgramValues& values, const std::string& key) {
    SetPreview preview;
    std::array<bool, kSlotCount> own{};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string path = values.LibraryRoot + key + slotFile(slot);
        std::string found = fs.find(path, fs::Filter::Normal);
        if (found.empty()) found = fs.find(path, fs::Filter::Hidden);
        // This comparison minds case, so a file whose name differs from fileName in case alone
        // leaves its slot to the fall-backs.
        own[slot] = found == kScreenSlots[slot].fileName;
        preview.shown = preview.shown || own[slot];
    }
    // All slots are looked at before any attribute is changed, so that this return leaves the disk
    // as it was.
    if (!preview.shown) return preview;

    const bool defaultThere = key != "Originals\\" && fs.exists(values.LibraryRoot + "Default", fs::Filter::Folders);
    const bool originalsThere = fs.exists(values.LibraryRoot + "Originals", fs::Filter::Folders);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        // A drive that refuses keeps the attributes; Set as Current then says why it cannot replace it.
        if ((own[slot] || defaultThere || originalsThere) && fs.exists(installed, fs::Filter::Hidden))
            (void)fs.setNormal(installed);
        const std::string ownScreen = values.LibraryRoot + key + slotFile(slot);
        if (own[slot]) makePlain(fs, ownScreen);
        std::string& shown = preview.screens[slot];
        // Looked up again, as makePlain may have changed nothing; a screen still hidden goes on to
        // the fall-backs.
        if (own[slot] && fs.exists(ownScreen, fs::Filter::Normal)) {
            shown = ownScreen;
            continue;
        }
        // The Default screen is made plain whatever its attributes, as the
        // Default set is meant to hold all three; one that stays hidden or
        // is missing leaves the slot to the Originals, as installing does.
        if (defaultThere && fs.attributes(defaultScreen(values, slot))) makePlain(fs, defaultScreen(values, slot));
        // Default's screen has had its chance to become plain by now. The Originals' screen has
        // not, so a hidden one there gives "" and an empty preview.
        shown = fallbackSource(fs, values, key, slot);
        if (!shown.empty()) makePlain(fs, shown);
    }
    return preview;
}

}  // namespace vistrel
