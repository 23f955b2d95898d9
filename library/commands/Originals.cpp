/*
 * Fills and guards the Originals folder, which holds the user's own screens.
 * prepareInstalledScreens makes the installed screens plain files and, when there is no Originals
 * folder yet, saves them into a new one. keepUnsavedSystemScreen then tells whether a slot's
 * system file must be left alone, and remakeOriginals copies newly chosen screens over the saved
 * ones.
 */
#include "library/commands/Originals.h"

#include <filesystem>
#include <system_error>

#include "library/Links.h"
#include "library/commands/ScreenSources.h"

namespace vistrel {

namespace {

std::string originalsFolder(const ProgramValues& values) { return values.LibraryRoot + "Originals"; }

bool sameFile(const fs::FileSystem& fs, const std::string& a, const std::string& b) {
    auto hostA = fs.hostPath(a);
    auto hostB = fs.hostPath(b);
    std::error_code ec;
    // Compares the files themselves, so two spellings of one path count as the same. A path that
    // cannot be resolved, or a target that does not exist yet, gives false through ec instead of
    // throwing.
    return hostA && hostB && std::filesystem::equivalent(*hostA, *hostB, ec);
}

Failures saveOriginals(fs::FileSystem& fs, const ProgramValues& values) {
    if (auto made = fs.makeFolder(originalsFolder(values)); !made)
        return {{"Your original screens could not be saved.", {made.error().message()}}};
    Failures failures;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        // A slot without an installed screen is skipped without a failure, and a failed copy does
        // not stop the slots after it.
        if (!fs.exists(installed, fs::Filter::Normal)) continue;
        if (auto copied = fs.copy(installed, originalScreen(values, slot)); !copied)
            failures.push_back({"An original screen could not be saved.", {copied.error().message()}});
    }
    return failures;
}

}  // namespace

bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values) {
    // Only the folder's presence counts, not what it holds: an empty Originals folder is enough to
    // stop another automatic save.
    return fs.exists(originalsFolder(values), fs::Filter::Folders);
}

InstalledScreens prepareInstalledScreens(fs::FileSystem& fs, const ProgramValues& values,
                                         const std::function<void()>& announce) {
    InstalledScreens screens;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        // The hidden lookup finds plain files too, but no system file.
        screens.found[slot] = fs.exists(installed, fs::Filter::Hidden);
        // Done before saveOriginals, whose lookup asks for plain files. A refusal is ignored here,
        // and found still says that the screen was there.
        if (screens.found[slot]) (void)fs.setNormal(installed);
    }
    if (!hasOriginals(fs, values)) {
        // Called only when a save is about to start, and it must hold a callable, since an empty
        // std::function throws.
        announce();
        screens.failures = saveOriginals(fs, values);
    }
    return screens;
}

std::optional<std::string> keepUnsavedSystemScreen(const fs::FileSystem& fs, const ProgramValues& values, int slot) {
    const std::string& installed = values.installPath(slot);
    const fs::Result<fs::Attributes> attributes = fs.attributes(installed);
    if (!attributes || !attributes->system) return std::nullopt;
    const std::string original = originalScreen(values, slot);
    if (fs.attributes(original)) {
        const auto kept = fs.readFile(installed);
        const auto saved = fs.readFile(original);
        // Only equal bytes count as a saved copy. If either file cannot be read the screen is
        // treated as unsaved, and the returned text is the reason to leave it alone.
        if (kept && saved && *kept == *saved) return std::nullopt;
    }
    return installed + " is a system file, and your Originals set holds no copy of it; it was left as it is.";
}

std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values) {
    // remakeOriginals makes no folder itself, so this has to come first where there is none.
    if (auto made = fs.makeFolder(originalsFolder(values)); !made)
        return Failure{"Your Originals set could not be made.", {made.error().message()}};
    return std::nullopt;
}

std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values) {
    Failure failure{"Not every screen could be copied into your Originals set.", {}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& source = values.newPath(slot);
        const std::string target = originalScreen(values, slot);
        // Slots with no chosen screen, a source that is gone, or a source that already is the
        // saved original are passed over without a reason; the last would otherwise be copied onto
        // itself.
        if (source.empty() || !fs.exists(source, fs::Filter::Hidden) || sameFile(fs, source, target)) continue;
        if (const std::string link = linkOnTheWay(fs, target); !link.empty()) {
            failure.reasons.push_back(linkLeftAlone(fs, link));
            continue;
        }
        if (auto copied = fs.copy(source, target); !copied) failure.reasons.push_back(copied.error().message());
    }
    if (failure.reasons.empty()) return std::nullopt;
    return failure;
}

}  // namespace vistrel
