/*
 * Gathers the disks that settings files, mounted FAT file systems and the home folder name into
 * one map, looks into a few of them at a time on other threads, and ranks the results. gatherDisks
 * comes first for findWindowsDisks and builtOnBy alike. findWindowsDisks then probes, marks the
 * images others build on, and sorts last, because a mark changes the rank. A stop by the observer
 * is kept in FindResult::stopped, which the gathering and probing steps both consult.
 */
#include "finder/FindDisks.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "finder/DiskProbe.h"
#include "finder/DosBox.h"
#include "finder/EightySixBox.h"
#include "finder/HomeScan.h"
#include "finder/HostMounts.h"
#include "finder/Libvirt.h"
#include "finder/PCem.h"
#include "finder/SettingsFiles.h"
#include "finder/VMware.h"
#include "finder/VirtualBox.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/image/view/BackingChain.h"
#include "platform/fs/image/view/ImageFormat.h"

namespace vistrel::finder {
namespace {

namespace stdfs = std::filesystem;

// One program's settings: where it keeps them, which files found in the
// home folder are its own, and the disks a file names.
struct SettingsReader {
    std::vector<stdfs::path> (*usualFiles)(const FindPlaces&);
    bool (*isOwnFile)(std::string_view fileName);  // nullptr: only its usual files
    std::vector<NamedDisk> (*disksIn)(const stdfs::path&, const FindPlaces&);
};

// A reader with nullptr for isOwnFile is skipped when the files found by the home scan are handed
// out, so its usualFiles must find its settings alone.
const SettingsReader kReaders[] = {
    {eightySixBoxSettings, isEightySixBoxSettings, eightySixBoxDisks},
    {pcemSettings, nullptr, pcemDisks},
    {libvirtSettings, nullptr, libvirtDisks},
    {virtualBoxSettings, isVirtualBoxMachine, virtualBoxDisks},
    {vmwareSettings, isVMwareMachine, vmwareDisks},
    {dosBoxSettings, isDosBoxSettings, dosBoxDisks},
};

// The higher number ranks first. problem is tested before the volumes, so a disk with a reason
// against it gets 0 even when it holds Windows, unless its kind was not looked into, which gives
// 3.
int tier(const Candidate& c) {
    if (!c.problem.empty()) return c.notLookedInto() ? 3 : 0;
    if (c.windowsVolume()) return 4;
    if (const FatVolumeLook* drive = c.driveVolume()) return drive->notForScreens().empty() ? 2 : 1;
    return 0;
}

// The origins gatherDisks makes for mounts and for images met in the home folder have an empty
// settings path, so they do not count here.
bool namedBySettings(const Candidate& c) {
    return std::any_of(c.foundBy.begin(), c.foundBy.end(), [](const Origin& o) { return !o.settings.empty(); });
}

// One spelling per file, so that a disk found twice is listed once.
std::string identity(const stdfs::path& path) {
    // canonical follows links but fails for a file that is not there; the fallback tidies the
    // spelling alone, so a missing disk still gets a key: /vm/../a.img becomes /a.img.
    std::error_code ec;
    const stdfs::path canonical = stdfs::canonical(path, ec);
    return (ec ? path.lexically_normal() : canonical).string();
}

// An empty HOME counts as unset. The returned path copies pw_dir, which lies in storage that a
// later getpwuid may overwrite.
stdfs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

}  // namespace

// Sets the three folders; the mount table, depth and time limit keep the defaults given in
// FindPlaces.
FindPlaces FindPlaces::fromProcess() {
    const fs::Environment env = fs::Environment::fromProcess();
    FindPlaces places;
    places.home = homeFolder();
    places.configHome = env.configHome;
    places.dataHome = env.dataHome;
    return places;
}

// A later test decides only when the earlier ones tie, which gives the strict order sorting needs:
// a tier 2 disk from the home folder still comes before a tier 1 disk named by settings.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    if (const int ta = tier(a), tb = tier(b); ta != tb) return ta > tb;
    if (const bool na = namedBySettings(a), nb = namedBySettings(b); na != nb) return na;
    return a.path < b.path;
}

namespace {

using Found = std::map<std::string, std::pair<stdfs::path, std::vector<Origin>>>;

// Every disk the settings, the mounts and the home folder name, once, with
// each place that named it; false when the observer stopped the look.
bool gatherDisks(const FindPlaces& places, FindResult& result, Found& found,
                 const std::function<bool(std::string_view, std::size_t, std::size_t)>& tell) {
    auto add = [&](const stdfs::path& path, const Origin& origin) {
        // try_emplace keeps the first spelling of the path and, for a key already there, hands
        // back the existing entry. An image named directly and through a link thus becomes one
        // disk with both origins, while an equal origin is not added twice.
        std::vector<Origin>& origins = found.try_emplace(identity(path), path, std::vector<Origin>{}).first->second.second;
        if (std::find(origins.begin(), origins.end(), origin) == origins.end()) origins.push_back(origin);
    };

    if (!tell("Reading the settings of emulators and virtual machines", 0, 0)) return false;
    for (const SettingsReader& reader : kReaders)
        for (const stdfs::path& file : reader.usualFiles(places))
            for (const NamedDisk& disk : reader.disksIn(file, places)) add(disk.path, disk.origin);

    const std::vector<MountPoint> mounts = parseMountInfo(readSettingsText(places.mountInfo));
    for (const MountPoint& mount : mounts)
        if (isFatType(mount.type)) add(mount.path, Origin{"mounted " + mount.type + " file system", {}});

    const HomeScan scan = scanHome(places, mounts, [&](std::size_t folders) {
        return tell("Looking through the home folder", folders, 0);
    });
    // The callback given to scanHome goes through tell, which in findWindowsDisks sets this same
    // result.stopped, so a stop during the scan shows here. What the scan had found by then is not
    // added.
    if (result.stopped) return false;
    if (scan.timedOut)
        result.notes.push_back("The look through " + places.home.string() + " stopped after " +
                               std::to_string(places.homeTime.count()) + " ms, having looked through " +
                               std::to_string(scan.folders) + " folders; disk images deeper down were not looked for.");
    for (const stdfs::path& file : scan.settings)
        for (const SettingsReader& reader : kReaders)
            if (reader.isOwnFile && reader.isOwnFile(file.filename().string()))
                for (const NamedDisk& disk : reader.disksIn(file, places)) add(disk.path, disk.origin);
    for (const stdfs::path& image : scan.images) add(image, Origin{"home folder", {}});
    return true;
}

// The image among paths whose backing file image is, if any.
std::optional<stdfs::path> overlayAmong(const stdfs::path& image, const std::vector<stdfs::path>& paths) {
    // Finds direct overlays: with top built on mid and mid on base, base is matched through mid,
    // not through top. Both sides are compared as identities, so a backing name that goes through
    // a link still matches, and image itself may be among paths without matching.
    const std::string self = identity(image);
    for (const stdfs::path& path : paths) {
        const auto format = fs::qemu::imageFormat(path);
        if (!format || format->backingName.empty() || fs::qemu::namesNoPlainFile(format->backingName)) continue;
        if (identity(fs::qemu::backingPath(path, format->backingName)) == self && identity(path) != self) return path;
    }
    return std::nullopt;
}

std::string builtOnText(const stdfs::path& overlay) {
    return "it is the backing file of " + overlay.string() +
           ", which builds on it: a change here would change that image's disk behind its back";
}

}  // namespace

FindResult findWindowsDisks(const FindPlaces& places, const FindObserver& observer) {
    FindResult result;
    // Once the observer has returned false it is not called again; later calls just return false.
    auto tell = [&](std::string_view step, std::size_t done, std::size_t total) {
        if (observer && !result.stopped && !observer(FindProgress{step, done, total})) result.stopped = true;
        return !result.stopped;
    };
    Found found;
    // A stop while gathering returns with no candidates, since no disk has been looked into yet.
    if (!gatherDisks(places, result, found, tell)) return result;

    // Looking inside is mostly waiting for mtools, so a few disks are looked into at once.
    std::vector<std::pair<stdfs::path, std::vector<Origin>>> disks;
    for (auto& [key, disk] : found) disks.push_back(std::move(disk));
    // hardware_concurrency may return 0 when the number is not known; the clamp makes that 2, and
    // 16 becomes 4.
    const std::size_t width = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
    std::vector<std::future<Candidate>> running;
    std::size_t next = 0, done = 0;
    // Disks are started in the order of next and collected from the front of running, so the front
    // future belongs to disks[done]. With next at 5 and done at 2, running holds disks 2, 3 and 4.
    // After a stop nothing new is started, but those already running are waited for and kept.
    while (done < disks.size()) {
        while (!result.stopped && next < disks.size() && running.size() < width)
            running.push_back(std::async(std::launch::async, probeDisk, disks[next++].first));
        if (running.empty()) break;
        Candidate candidate = running.front().get();
        running.erase(running.begin());
        // The probe was given a copy of the path alone, so the origins can be moved out here while
        // other probes still run.
        candidate.foundBy = std::move(disks[done].second);
        result.candidates.push_back(std::move(candidate));
        tell("Looking inside the disks", ++done, disks.size());
    }
    // An image that another one found builds on is no drive: writing it would change the other.
    std::vector<stdfs::path> paths;
    for (const Candidate& c : result.candidates) paths.push_back(c.path);
    // Runs after all probes, since an overlay may come later in the list than its backing file. A
    // problem found by the probe is kept rather than replaced.
    for (Candidate& c : result.candidates)
        if (c.kind != DiskKind::Folder && c.kind != DiskKind::Unknown)
            if (auto overlay = overlayAmong(c.path, paths); overlay && c.problem.empty()) c.problem = builtOnText(*overlay);
    // Must follow the marking above: tier reads problem, and a Windows disk sorted before being
    // marked would still rank as 4.
    std::stable_sort(result.candidates.begin(), result.candidates.end(), ranksBefore);
    return result;
}

std::optional<std::string> builtOnBy(const stdfs::path& image, const FindPlaces& places) {
    FindResult result;
    Found found;
    // This callback does not stop the look, so the result is complete up to the home scan's time
    // limit; notes gathered in result are dropped.
    gatherDisks(places, result, found, [](std::string_view, std::size_t, std::size_t) { return true; });
    std::vector<stdfs::path> paths;
    for (const auto& [key, disk] : found) paths.push_back(disk.first);
    // The images beside it too, where an overlay is most often made.
    std::error_code ec;
    // A bare file name has an empty parent path, which stands for the working directory. Files
    // already in paths may be added again; overlayAmong returns at the first match, so repeats do
    // no harm.
    for (stdfs::directory_iterator it(image.parent_path().empty() ? "." : image.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) paths.push_back(it->path());
    if (auto overlay = overlayAmong(image, paths)) return builtOnText(*overlay);
    return std::nullopt;
}

}  // namespace vistrel::finder
