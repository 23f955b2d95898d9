#include "library/commands/Originals.h"

#include <filesystem>
#include <system_error>

#include "library/Links.h"
#include "library/Settings.h"
#include "library/commands/FolderName.h"
#include "library/commands/ScreenSources.h"

namespace vistrel {

namespace {

std::string originalsFolder(const ProgramValues& values) { return values.LibraryRoot + "Originals"; }

bool sameFile(const fs::FileSystem& fs, const std::string& a, const std::string& b) {
    auto hostA = fs.hostPath(a);
    auto hostB = fs.hostPath(b);
    std::error_code ec;
    return hostA && hostB && std::filesystem::equivalent(*hostA, *hostB, ec);
}

// found: which installed screens to look for (plain files, or hidden ones too).
Failures saveOriginals(fs::FileSystem& fs, const ProgramValues& values, fs::Filter found = fs::Filter::Normal) {
    if (auto made = fs.makeFolder(originalsFolder(values)); !made && !hasOriginals(fs, values))
        return {{"Your original screens could not be saved.", {made.error().message()}}};
    Failures failures;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        if (!fs.exists(installed, found)) continue;
        if (auto copied = fs.copy(installed, originalScreen(values, slot)); !copied)
            failures.push_back({"An original screen could not be saved.", {copied.error().message()}});
    }
    return failures;
}

std::string settingsFile(const ProgramValues& values) { return values.LibraryRoot + "logo.ini"; }

std::string recordedDrive(const fs::FileSystem& fs, const ProgramValues& values) {
    return ReadIniValue(fs, kOriginalsDriveSection, "Drive", settingsFile(values));
}

std::optional<Failure> recordDrive(fs::FileSystem& fs, const ProgramValues& values, const std::string& drive) {
    if (auto written = WriteIniValue(fs, kOriginalsDriveSection, "Drive", drive, settingsFile(values)); !written)
        return Failure{"Which drive your Originals were saved from could not be recorded.", {written.error().message()}};
    return std::nullopt;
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

// "Originals of win95.img 1": the drive's last name and partition, with what
// a folder name cannot hold replaced, made unused by a number.
std::string keptSetName(const fs::FileSystem& fs, const ProgramValues& values, const std::string& identity) {
    std::string source = identity.starts_with("image:") ? identity.substr(6) : identity;
    std::string partition;
    if (identity.starts_with("image:")) {
        const std::size_t hash = source.rfind('#');
        if (hash != std::string::npos) {
            if (source.substr(hash + 1) != "0") partition = " " + source.substr(hash + 1);
            source.resize(hash);
        }
    }
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    const std::size_t slash = source.rfind('/');
    std::string name = "Originals of " + (slash == std::string::npos ? source : source.substr(slash + 1)) + partition;
    for (char& c : name)
        if (c != '.' && !isPlainFolderName(std::string(1, c))) c = '_';
    if (name.size() > 100) name.resize(100);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    std::string unused = name;
    for (int n = 2; fs.exists(values.LibraryRoot + unused, fs::Filter::Folders) ||
                    fs.exists(values.LibraryRoot + unused, fs::Filter::Hidden);
         ++n)
        unused = name + " (" + std::to_string(n) + ")";
    return unused;
}

bool holdsAScreen(const fs::FileSystem& fs, const ProgramValues& values) {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (fs.attributes(originalScreen(values, slot))) return true;
    return false;
}

}  // namespace

std::string driveIdentity(const fs::FileSystem& fs) {
    for (const fs::Mount& mount : fs.mounts().mounts) {
        if (mount.prefix != "C:\\") continue;
        std::error_code ec;
        std::filesystem::path real = std::filesystem::weakly_canonical(mount.host, ec);
        if (ec) real = mount.host.lexically_normal();
        if (!mount.image) return real.string();
        return "image:" + real.string() + "#" + std::to_string(mount.partition);
    }
    return "";
}

DriveOriginals followOriginalsDrive(fs::FileSystem& fs, const ProgramValues& values) {
    DriveOriginals done;
    if (!hasOriginals(fs, values)) return done;
    const std::string drive = driveIdentity(fs);
    const std::string recorded = recordedDrive(fs, values);
    if (drive.empty() || recorded == drive) return done;
    if (recorded.empty()) {
        // Nothing moves for it; a library that cannot be written is asked again next time.
        (void)recordDrive(fs, values, drive);
        return done;
    }
    const std::string now = driveShown(drive), before = driveShown(recorded);
    if (holdsAScreen(fs, values)) {
        const std::string kept = keptSetName(fs, values, recorded);
        if (auto moved = fs.rename(originalsFolder(values), values.LibraryRoot + kept); !moved) {
            done.failures.push_back({"Your Originals were saved from " + before + ", and drive C: is now " + now +
                                         "; they could not be kept as a set of their own, so nothing was changed.",
                                     {moved.error().message()}});
            return done;
        }
        done.notice = "Drive C: is now " + now + ". The Originals saved from " + before +
                      " are kept as the set \"" + kept + "\", and the screens installed on " + now +
                      " are saved as your Originals.";
    } else {
        done.notice = "Drive C: is now " + now + ". Your Originals held no screen of " + before +
                      "; the screens installed on " + now + " are saved as your Originals.";
    }
    Failures saved = saveOriginals(fs, values, fs::Filter::Hidden);
    done.failures.insert(done.failures.end(), saved.begin(), saved.end());
    if (auto failure = recordDrive(fs, values, drive)) done.failures.push_back(*failure);
    return done;
}

bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values) {
    return fs.exists(originalsFolder(values), fs::Filter::Folders);
}

InstalledScreens prepareInstalledScreens(fs::FileSystem& fs, const ProgramValues& values,
                                         const std::function<void()>& announce) {
    InstalledScreens screens;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = values.installPath(slot);
        // The hidden lookup finds plain files too, but no system file.
        screens.found[slot] = fs.exists(installed, fs::Filter::Hidden);
        if (screens.found[slot]) (void)fs.setNormal(installed);
    }
    if (!hasOriginals(fs, values)) {
        announce();
        screens.failures = saveOriginals(fs, values);
        // A library that cannot take the record could not take the screens either, and says so above.
        if (hasOriginals(fs, values)) (void)recordDrive(fs, values, driveIdentity(fs));
        return screens;
    }
    DriveOriginals followed = followOriginalsDrive(fs, values);
    screens.failures = std::move(followed.failures);
    screens.notice = std::move(followed.notice);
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
        if (kept && saved && *kept == *saved) return std::nullopt;
    }
    return installed + " is a system file, and your Originals set holds no copy of it; it was left as it is.";
}

std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values) {
    if (auto made = fs.makeFolder(originalsFolder(values)); !made)
        return Failure{"Your Originals set could not be made.", {made.error().message()}};
    return std::nullopt;
}

std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values) {
    Failure failure{"Not every screen could be copied into your Originals set.", {}};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& source = values.newPath(slot);
        const std::string target = originalScreen(values, slot);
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
