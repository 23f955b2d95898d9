#include "library/commands/Originals.h"

#include <filesystem>
#include <system_error>

#include "library/Links.h"
#include "library/Settings.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/ScreenSources.h"
#include "library/state/ContentHash.h"
#include "library/state/OriginalsStore.h"
#include "library/state/StateFolder.h"
#include "platform/fs/WinPath.h"

namespace vistrel {

namespace {

std::string originalsFolder(const ProgramValues& values) { return values.LibraryRoot + "Originals"; }
std::string settingsFile(const ProgramValues& values) { return values.LibraryRoot + "logo.ini"; }

// Where the Originals are made whole before they take their name.
std::string makingFolder(const ProgramValues& values) { return values.LibraryRoot + ".vistrel-originals"; }

bool sameFile(const fs::FileSystem& fs, const std::string& a, const std::string& b) {
    auto hostA = fs.hostPath(a);
    auto hostB = fs.hostPath(b);
    std::error_code ec;
    // Compares the files themselves, so two spellings of one path count as the same. A path that
    // cannot be resolved, or a target that does not exist yet, gives false through ec instead of
    // throwing.
    return hostA && hostB && std::filesystem::equivalent(*hostA, *hostB, ec);
}

std::string mountIdentity(const fs::Mount& mount) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(mount.host, ec);
    if (ec) real = mount.host.lexically_normal();
    if (!mount.image) return real.string();
    return "image:" + real.string() + "#" + std::to_string(mount.partition);
}

// The mount a Windows path lies on: the longest prefix, letters in any case.
const fs::Mount* mountOf(const fs::FileSystem& fs, const std::string& path) {
    const fs::Mount* best = nullptr;
    for (const fs::Mount& mount : fs.mounts().mounts) {
        std::string prefix = mount.prefix;
        if (!prefix.ends_with('\\')) prefix += '\\';
        if (path.size() < prefix.size() || !fs::sameName(std::string_view(path).substr(0, prefix.size()), prefix))
            continue;
        if (!best || mount.prefix.size() > best->prefix.size()) best = &mount;
    }
    return best;
}

// A recorded drive is compared whole: one too long for a settings value is
// recorded by its content's name.
std::string recordedForm(const std::string& identity) {
    return identity.size() <= 200 ? identity : "hash:" + contentHash(identity);
}

// What logo.ini records of the library's Originals.
struct Record {
    ScreenDrive drive;  // as recorded; windows "" for a record of an earlier version
    bool incomplete = false;
};

Record readRecord(const fs::FileSystem& fs, const ProgramValues& values) {
    const std::string file = settingsFile(values);
    return {{ReadIniValue(fs, kOriginalsDriveSection, "Drive", file), ReadIniValue(fs, kOriginalsDriveSection, "Windows", file)},
            ReadIniValue(fs, kOriginalsDriveSection, "Incomplete", file) == "1"};
}

std::string attributeText(const fs::Attributes& a) {
    std::string text;
    if (a.readOnly) text += 'r';
    if (a.hidden) text += 'h';
    if (a.system) text += 's';
    if (a.archive) text += 'a';
    return text;
}

// The keys that record drive and each screen's attributes; Incomplete as given.
std::vector<IniChange> recordChanges(const ScreenDrive& drive, const std::array<fs::Attributes, kSlotCount>& attributes,
                                     bool incomplete) {
    std::vector<IniChange> changes{{"Drive", recordedForm(drive.drive)},
                                   {"Windows", recordedForm(drive.windows)},
                                   {"Incomplete", incomplete ? std::optional<std::string>("1") : std::nullopt}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string text = attributeText(attributes[slot]);
        changes.push_back({slotFile(slot), text.empty() ? std::nullopt : std::optional<std::string>(text)});
    }
    return changes;
}

std::optional<Failure> writeRecord(fs::FileSystem& fs, const ProgramValues& values, const std::vector<IniChange>& changes) {
    if (fs::Status written = WriteIniValues(fs, kOriginalsDriveSection, changes, settingsFile(values)); !written)
        return Failure{"Which drive your Originals were saved from could not be recorded, so nothing was changed.",
                       {written.error().message()}};
    return std::nullopt;
}

bool recordedFor(const Record& record, const ScreenDrive& drive) {
    // A record of an earlier version names no Windows folder: it was C:'s own.
    return record.drive.drive == recordedForm(drive.drive) &&
           (record.drive.windows.empty() || record.drive.windows == recordedForm(drive.windows));
}

// "/home/me/win95.img, partition 1" for "image:/home/me/win95.img#1".
std::string driveShown(const std::string& identity) {
    std::string text = identity.starts_with("image:") ? identity.substr(6) : identity;
    const std::size_t hash = text.rfind('#');
    if (!identity.starts_with("image:") || hash == std::string::npos) return text;
    const std::string partition = text.substr(hash + 1);
    text.resize(hash);
    return partition == "0" ? text : text + ", partition " + partition;
}

// The store of the drive a record or identity names, for this library.
OriginalsStore storeOf(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                       const ScreenDrive& recorded) {
    auto library = fs.locationOf(values.LibraryRoot);
    return OriginalsStore(stateHome, "Library: " + (library ? *library : values.LibraryRoot) + "\nDrive: " +
                                         recorded.drive + "\nWindows folder: " + recorded.windows + "\n");
}

// The library's Originals as they are, with the attributes recorded for them.
fs::Result<KeptOriginals> readLibraryOriginals(const fs::FileSystem& fs, const ProgramValues& values) {
    KeptOriginals kept;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string path = originalScreen(values, slot);
        auto attributes = fs.attributes(path);
        if (!attributes) {
            if (attributes.error().code == fs::ErrorCode::NotFound) continue;
            return attributes.error();
        }
        if (attributes->folder) continue;
        auto bytes = fs.readFile(path);
        if (!bytes) return bytes.error();
        kept.screens[slot] = std::move(bytes.value());
        kept.attributes[slot] = recordedAttributes(fs, values, slot);
    }
    return kept;
}

KeptOriginals keptFrom(const ScreensNow& now) {
    KeptOriginals kept;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        kept.screens[slot] = now.bytes[slot];
        if (now.bytes[slot]) kept.attributes[slot] = now.screens[slot].attributes;
        kept.attributes[slot].folder = false;
    }
    return kept;
}

// Makes the Originals folder's screens those of kept, slot by slot (each
// replaced whole), and removes the ones kept lacks.
std::optional<Failure> fillOriginals(fs::FileSystem& fs, const ProgramValues& values, const KeptOriginals& kept) {
    Failure failure{"Your Originals could not be made those of drive C:, so nothing was changed.", {}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string path = originalScreen(values, slot);
        if (const std::string link = linkOnTheWay(fs, path); !link.empty()) {
            failure.reasons.push_back(linkLeftAlone(fs, link));
            continue;
        }
        const bool there = bool(fs.attributes(path));
        if (there) (void)fs.setNormal(path);  // a refusal shows in the write or removal below
        fs::Status done = kept.screens[slot] ? fs.writeFile(path, *kept.screens[slot])
                          : there            ? fs.remove(path)
                                             : fs::Status{};
        if (!done) failure.reasons.push_back(done.error().message());
    }
    if (failure.reasons.empty()) return std::nullopt;
    return failure;
}

// The first Originals of a library, made whole in a hidden folder and then
// given their name, so that a screen that cannot be saved leaves none.
std::optional<Failure> saveNewOriginals(fs::FileSystem& fs, const ProgramValues& values, const KeptOriginals& kept) {
    const std::string making = makingFolder(values);
    // Told of the Originals folder, which is what the user knows.
    const auto cannot = [&](fs::Error error) {
        if (error.path.starts_with(making)) error.path = originalsFolder(values) + error.path.substr(making.size());
        return Failure{"Your original screens could not be saved.", {error.message()}};
    };
    if (fs.exists(making, fs::Filter::Folders) || fs.exists(making, fs::Filter::Hidden) || fs.attributes(making)) {
        // What a save cut short left.
        (void)fs.removeFiles(making + "\\*.*");
        if (fs::Status removed = fs.removeFolder(making); !removed) return cannot(removed.error());
    }
    if (fs::Status made = fs.makeFolder(making); !made) return cannot(made.error());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!kept.screens[slot]) continue;
        if (fs::Status written = fs.createFile(making + "\\" + slotFile(slot), *kept.screens[slot]); !written) {
            (void)fs.removeFiles(making + "\\*.*");
            (void)fs.removeFolder(making);
            return cannot(written.error());
        }
    }
    fs::Status done = fs.flush(making);
    if (done) done = fs.rename(making, originalsFolder(values));
    if (!done) {
        (void)fs.removeFiles(making + "\\*.*");
        (void)fs.removeFolder(making);
        return cannot(done.error());
    }
    return std::nullopt;
}

// Sets named "Originals of ..." that earlier versions made of a former
// drive's Originals stay the user's sets, but are never drawn at random
// unless the user takes them back in.
void leaveOutFormerOriginals(fs::FileSystem& fs, const ProgramValues& values) {
    fs::Listing listing = fs.list(values.LibraryRoot + "Originals of *", fs::Filter::Folders);
    for (std::string name = listing.next(); !name.empty(); name = listing.next()) {
        if (!fs.attributes(values.LibraryRoot + name).value_or(fs::Attributes{}).folder) continue;
        (void)setLeftOut(fs, settingsFile(values), name + "\\", true);  // a mark that cannot be written leaves it drawn
    }
}

}  // namespace

std::string driveIdentity(const fs::FileSystem& fs) {
    for (const fs::Mount& mount : fs.mounts().mounts)
        if (mount.prefix == "C:\\") return mountIdentity(mount);
    return "";
}

ScreenDrive screenDrive(const fs::FileSystem& fs, const ProgramValues& values) {
    ScreenDrive drive{driveIdentity(fs), ""};
    std::string windows = values.WinDir;
    while (windows.size() > 3 && windows.back() == '\\') windows.pop_back();
    if (const fs::Mount* mount = mountOf(fs, windows)) {
        std::string inside = fs::singleBackslashes(windows.substr(std::min(windows.size(), mount->prefix.size())));
        for (char& c : inside) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (!inside.starts_with('\\')) inside.insert(0, 1, '\\');
        drive.windows = mountIdentity(*mount) + ":" + inside;
    }
    return drive;
}

bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values) {
    // Only the folder's presence counts, not what it holds: an empty Originals folder is enough to
    // stop another automatic save.
    return fs.exists(originalsFolder(values), fs::Filter::Folders);
}

fs::Attributes recordedAttributes(const fs::FileSystem& fs, const ProgramValues& values, int slot) {
    fs::Attributes a;
    for (char c : ReadIniValue(fs, kOriginalsDriveSection, slotFile(slot), settingsFile(values))) {
        a.readOnly = a.readOnly || c == 'r';
        a.hidden = a.hidden || c == 'h';
        a.system = a.system || c == 's';
        a.archive = a.archive || c == 'a';
    }
    return a;
}

OriginalsReady readyOriginals(fs::FileSystem& fs, const ProgramValues& values, const ScreensNow& now,
                              const std::filesystem::path& stateHome, const std::function<void()>& announce) {
    OriginalsReady ready;
    const ScreenDrive current = screenDrive(fs, values);
    if (current.drive.empty()) return ready;
    const Record record = readRecord(fs, values);
    const std::string shownNow = driveShown(current.drive);

    // Kept for this drive from when it was C: before, in this library.
    // Those kept when a record of an earlier version, which named no Windows
    // folder, was left are kept under the drive alone.
    auto ownKept = [&]() -> std::optional<KeptOriginals> {
        for (const std::string& windows : {recordedForm(current.windows), std::string()}) {
            auto kept = storeOf(fs, values, stateHome, {recordedForm(current.drive), windows}).read();
            if (!kept) {
                ready.refused = Failure{"The Originals kept for drive C: could not be read, so nothing was changed.",
                                        {kept.error().message()}};
                return std::nullopt;
            }
            if (kept->has_value()) return std::move(kept.value());
        }
        return std::nullopt;
    };
    auto fromNow = [&]() -> std::optional<KeptOriginals> {
        if (now.unreadable) {
            ready.refused = Failure{"Your original screens could not be saved, so nothing was changed.",
                                    now.unreadable->reasons};
            return std::nullopt;
        }
        return keptFrom(now);
    };
    auto attributesOf = [](const KeptOriginals& kept) { return kept.attributes; };

    if (!hasOriginals(fs, values)) {
        std::optional<KeptOriginals> kept = ownKept();
        if (ready.refused) return ready;
        const bool broughtBack = kept.has_value();
        if (!broughtBack) {
            if (announce) announce();
            kept = fromNow();
            if (!kept) return ready;
        }
        if (auto failed = saveNewOriginals(fs, values, *kept)) {
            ready.refused = std::move(failed);
            return ready;
        }
        // Saved whole: a record that cannot be written is asked for again next time.
        (void)writeRecord(fs, values, recordChanges(current, attributesOf(*kept), false));
        ready.saved = !broughtBack;
        if (broughtBack)
            ready.notices.push_back("The Originals of " + shownNow + ", kept from when it was drive C: before, "
                                    "are your Originals again.");
        return ready;
    }
    // A plain file where the folder belongs holds no Originals to follow a drive.
    if (!fs.attributes(originalsFolder(values)).value_or(fs::Attributes{}).folder) return ready;

    const bool unrecorded = record.drive.drive.empty();
    if (unrecorded) {
        // Made before Vistrel recorded their drive: they are C:'s, and nothing moves.
        std::array<fs::Attributes, kSlotCount> none{};
        (void)writeRecord(fs, values, recordChanges(current, none, false));
    } else if (record.drive.windows.empty()) {
        leaveOutFormerOriginals(fs, values);
    }

    if (unrecorded || recordedFor(record, current)) {
        if (record.incomplete) {
            // A change of drive cut short: the Originals are made this drive's again.
            std::optional<KeptOriginals> kept = ownKept();
            if (ready.refused) return ready;
            if (!kept) kept = fromNow();
            if (!kept) return ready;
            if ((ready.refused = fillOriginals(fs, values, *kept))) return ready;
            if ((ready.refused = writeRecord(fs, values, recordChanges(current, attributesOf(*kept), false)))) return ready;
            return ready;
        }
        if (!unrecorded && record.drive.windows.empty()) {
            std::array<fs::Attributes, kSlotCount> attributes{};
            for (int slot = 0; slot < kSlotCount; ++slot) attributes[slot] = recordedAttributes(fs, values, slot);
            // A record that stays an earlier version's is taken for this drive's again next time.
            (void)writeRecord(fs, values, recordChanges(current, attributes, false));
        }
        // Earlier versions left a system screen out of the Originals: it is
        // the drive's own, and is saved before anything replaces it.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const ScreenBefore& installed = now.screens[slot];
            if (installed.kind != ScreenBefore::Kind::Kept || !installed.attributes.system ||
                fs.attributes(originalScreen(values, slot)))
                continue;
            if (fs::Status written = fs.writeFile(originalScreen(values, slot), *now.bytes[slot]); !written) {
                ready.refused = Failure{"The system screen " + values.installPath(slot) +
                                            " could not be saved into your Originals, so nothing was changed.",
                                        {written.error().message()}};
                return ready;
            }
            std::array<fs::Attributes, kSlotCount> attributes{};
            for (int s = 0; s < kSlotCount; ++s) attributes[s] = recordedAttributes(fs, values, s);
            attributes[slot] = installed.attributes;
            // Saved all the same: without the record it is restored plain, never lost.
            (void)writeRecord(fs, values, recordChanges(current, attributes, false));
            ready.notices.push_back("The system screen " + values.installPath(slot) +
                                    " was saved into your Originals before anything replaced it.");
        }
        return ready;
    }

    // C: is another drive than the Originals are of: they are kept for
    // their drive first, unless a change cut short left them half made.
    const std::string shownBefore = driveShown(record.drive.drive);
    if (!record.incomplete) {
        auto library = readLibraryOriginals(fs, values);
        fs::Status kept = library ? storeOf(fs, values, stateHome, record.drive).write(*library) : fs::Status(library.error());
        if (!kept) {
            ready.refused = Failure{"Your Originals were saved from " + shownBefore + ", and drive C: is now " +
                                        shownNow + "; they could not be kept for " + shownBefore +
                                        ", so nothing was changed.",
                                    {kept.error().message()}};
            return ready;
        }
    }
    std::optional<KeptOriginals> kept = ownKept();
    if (ready.refused) return ready;
    const bool broughtBack = kept.has_value();
    if (!kept) kept = fromNow();
    if (!kept) return ready;
    std::array<fs::Attributes, kSlotCount> none{};
    if ((ready.refused = writeRecord(fs, values, recordChanges(current, none, true)))) return ready;
    if ((ready.refused = fillOriginals(fs, values, *kept))) return ready;
    if ((ready.refused = writeRecord(fs, values, recordChanges(current, attributesOf(*kept), false)))) return ready;
    ready.saved = !broughtBack;
    ready.notices.push_back(
        "Drive C: is now " + shownNow + ". " +
        (broughtBack ? "Its own Originals, kept from when it was drive C: before, are your Originals again"
                     : "The screens installed on it are saved as its Originals") +
        "; the Originals of " + shownBefore + " are kept for when it is drive C: again.");
    return ready;
}

InstalledScreens prepareInstalledScreens(fs::FileSystem& fs, const ProgramValues& values,
                                         const std::filesystem::path& stateHome, const std::function<void()>& announce) {
    InstalledScreens screens;
    {
        // Held so that no Randomizer saves or installs meanwhile; without a
        // history the Originals are still made, as the first start makes them.
        auto held = StateFolder::open(fs, values, stateHome);
        OriginalsReady ready = readyOriginals(fs, values, readScreensNow(fs, values), stateHome, announce);
        if (ready.refused) screens.failures.push_back(std::move(*ready.refused));
        screens.notices = std::move(ready.notices);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        // The hidden lookup finds plain files too, but no system file.
        screens.found[slot] = fs.exists(installed, fs::Filter::Hidden);
        if (screens.found[slot]) (void)fs.setNormal(installed);  // a drive that refuses keeps them as they are
    }
    return screens;
}

std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values) {
    // remakeOriginals makes no folder itself, so this has to come first where there is none.
    if (auto made = fs.makeFolder(originalsFolder(values)); !made)
        return Failure{"Your Originals set could not be made.", {made.error().message()}};
    return std::nullopt;
}

std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values) {
    Failure failure{"Not every screen could be copied into your Originals set.", {}};
    std::vector<IniChange> plain;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& source = values.newPath(slot);
        const std::string target = originalScreen(values, slot);
        if (source.empty() || !fs.exists(source, fs::Filter::Hidden) || sameFile(fs, source, target)) continue;
        if (const std::string link = linkOnTheWay(fs, target); !link.empty()) {
            failure.reasons.push_back(linkLeftAlone(fs, link));
            continue;
        }
        if (auto copied = fs.copy(source, target); !copied) {
            failure.reasons.push_back(copied.error().message());
            continue;
        }
        if (!ReadIniValue(fs, kOriginalsDriveSection, slotFile(slot), settingsFile(values)).empty())
            plain.push_back({slotFile(slot), std::nullopt});
    }
    if (!plain.empty())
        if (fs::Status written = WriteIniValues(fs, kOriginalsDriveSection, plain, settingsFile(values)); !written)
            failure.reasons.push_back(written.error().message());
    if (failure.reasons.empty()) return std::nullopt;
    return failure;
}

}  // namespace vistrel
