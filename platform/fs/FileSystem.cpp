/*
 * Carries out file operations given as Windows paths by finding the drive a path lies on and
 * handing the work to it. A path is first located through the map built in the constructor, which
 * yields a drive, a place on it and, for a disk image, its disk; when that fails, the operation
 * ends there. Listings by pattern go a step further and split the path into a folder and a name
 * pattern. Some refusals are made here before the drive acts, such as those for folders, read-only
 * files and files too large to read. Copies are planned first and then given to the drives in
 * runs, so that a drive can take several in one go.
 */
#include "platform/fs/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "platform/fs/DriveMap.h"
#include "platform/fs/host/HostDrive.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostNames.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/image/ImageDisk.h"
#include "platform/fs/image/ImageDrive.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/image/view/ImageFormat.h"
#include "platform/fs/image/view/QemuChecks.h"
#include "platform/fs/image/view/QemuExport.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// The parts of a listing: which folder on which drive, which names in it.
struct ListingPlan {
    // Borrowed from the located path; the plan neither owns nor frees it.
    Drive* drive = nullptr;
    Place folder;
    std::string pattern = "*";  // the whole folder unless the path ends in a name
    bool dotEntries = false;  // "." and ".." may be listed
    std::string mountedName;  // the path names a mounted folder itself: this entry only
};

// Splits a path into the folder to read and the pattern to match there: parts {"A", "*.TXT"}
// become folder {"A"} with pattern "*.TXT", while the same path with a trailing separator lists
// the last part as a folder with "*". Each failure gives nullopt without its reason, so a caller
// that must explain it has to locate or resolve the path again, as removeFiles does.
std::optional<ListingPlan> planListing(const DriveMap& map, const std::string& text, const char* operation) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed) return std::nullopt;
    auto located = map.locate(*parsed, operation, text);
    if (!located) return std::nullopt;
    Located& where = located.value();

    // Without a trailing separator the last part is a name to match, even if it happens to be a
    // folder. A path with no parts and ups of 0 names just its base, so there is no last name to
    // split off.
    const bool wholeFolder = parsed->trailingSeparator || (parsed->parts.empty() && parsed->ups == 0);
    ListingPlan plan;
    plan.drive = where.drive;
    plan.folder = where.place;
    std::vector<std::string>& folderParts = plan.folder.parts;
    if (wholeFolder) {
        // the whole folder: the pattern stays "*"
    } else if (!folderParts.empty()) {
        // plan.folder is a copy, so taking its last part leaves where intact for the checks below.
        // From here on, empty folderParts mean that the pattern applies directly in the base.
        plan.pattern = std::move(folderParts.back());
        folderParts.pop_back();
    } else {
        // The path ends at a mounted folder: the folder itself is the one entry.
        if (where.baseName.empty()) return std::nullopt;
        // The folder parts are empty here, so plan.folder stands for the mounted folder itself and
        // the caller looks at it with stat instead of listing its contents.
        plan.mountedName = where.baseName;
        return plan;
    }
    if (!hasWildcards(plan.pattern)) {
        plan.dotEntries = false;  // "." and ".." never reach here as names
    } else if (folderParts.empty()) {
        // A drive root has no "." and "..", as on Windows.
        plan.dotEntries = !(where.baseIsDriveRoot ? *where.baseIsDriveRoot : map.isDriveRootHost(where.place.base));
    } else {
        // Below the base a folder has a parent, so both dot names may be offered to the pattern.
        plan.dotEntries = true;
    }
    return plan;
}

// Gives at most limit names; find passes 1 and list passes SIZE_MAX. A path that cannot be
// planned, a folder that cannot be listed and a pattern without a match all give an empty result,
// so callers cannot tell them apart.
std::vector<std::string> matches(const DriveMap& map, const std::string& text, Filter filter, std::size_t limit) {
    auto plan = planListing(map, text, "list");
    if (!plan || limit == 0) return {};
    if (!plan->mountedName.empty()) {
        // The mounted folder must exist for its name to be given. It still has to pass the filter,
        // so it shows up under Filter::Folders alone, and not when it is hidden or a system entry.
        auto found = plan->drive->stat(plan->folder, false);
        const std::optional<Attributes> a = found ? found->attributes : std::nullopt;
        if (a && passesFilter(filter, a->folder, a->hidden, a->system)) return {plan->mountedName};
        return {};
    }
    std::vector<std::string> names;
    if (filter == Filter::Folders && plan->dotEntries) {
        for (const char* dot : {".", ".."})
            if (names.size() < limit && matchesPattern(plan->pattern, dot)) names.emplace_back(dot);
    }
    // Listed even when the dot entries fill the limit: they are only there if the folder is.
    const Status listed = plan->drive->list(plan->folder, plan->pattern, filter, [&](const FolderEntry& entry) {
        // With limit 1 and pattern "*", a folder listing may already hold "." here: the first
        // entry is then turned away and "." remains the answer. Without this test the names would
        // outgrow the limit, since the one below runs only after a push.
        if (names.size() >= limit) return false;
        names.push_back(entry.name);
        return names.size() < limit;
    });
    // Names gathered before the failure are dropped too, dot entries included, so a partial
    // listing is not taken for a whole one.
    if (!listed) return {};
    return names;
}

// The path of place in the drive's own terms, each name as stored; a missing
// last name keeps the spelling given when lastMayBeMissing.
Result<stdfs::path> resolve(Drive& drive, const Place& place, bool lastMayBeMissing) {
    // With lastMayBeMissing false a missing last name is an error, which is what callers pass when
    // the entry has to be there already.
    auto found = drive.stat(place, lastMayBeMissing);
    if (!found) return found.error();
    return found->path;
}

// A path that a host program can open; none inside a disk image.
Result<stdfs::path> hostPathOf(const Located& at) {
    // The disk is set for places inside an image. Their paths mean something to the image's drive
    // only, so they must not reach a host call.
    if (at.disk)
        return at.place.error(ErrorCode::NotMapped,
                              "it lies inside the disk image " + at.disk->image().string() + ", not in a host folder");
    return resolve(*at.drive, at.place, true);
}

// Why a replace of target is bound to fail before it writes anything: a
// missing folder, a folder in its place, a read-only file unless the caller
// makes it writable first (readOnlyRefuses false), and on a host folder a
// folder that cannot take the temporary copy (a read-only file system, one
// without write permission).
Status canReplaceAt(const Located& to, bool readOnlyRefuses) {
    const Place& target = to.place;
    // A missing last name is no failure here. It comes back without attributes, so the two checks
    // below are skipped and just the folder's own state counts.
    auto found = to.drive->stat(target, true);
    if (!found) return found.error();
    if (const std::optional<Attributes>& a = found->attributes) {
        if (a->folder) return target.error(ErrorCode::AccessDenied, "it is a folder");
        if (a->readOnly && readOnlyRefuses) return target.error(ErrorCode::AccessDenied, "the file is read-only");
    }
    // The new copy is made beside the target and renamed over it.
    if (!to.disk && ::access(found->path.parent_path().c_str(), W_OK) != 0)
        return hostError(errno, target.operation, target.text);
    return {};
}

}  // namespace

// The position stops at the end, so further calls keep giving "". Because "" marks the end, a
// listing must not hold an empty name.
std::string Listing::next() { return pos_ < names_.size() ? names_[pos_++] : std::string(); }

FileSystem::FileSystem(MountTable mounts) {
    auto host = std::make_shared<HostDrive>();
    // The drives on partitions of one image share it: one lock for their turns, one view of its disk.
    std::map<std::string, std::shared_ptr<ImageDisk>> disks;
    // Turns one mount into its drive. The callback holds host, disks and mounts by reference, and
    // these end with the constructor, so it must not be kept and called later. Mounts of host
    // folders get the same HostDrive, which means that comparing drive pointers cannot tell two
    // such mounts apart.
    map_ = std::make_shared<DriveMap>(mounts, host, [&](const Mount& mount) -> MountedDrive {
        if (!mount.image) return {host, nullptr};
        std::error_code ec;
        // The resolved path is the key, so an image mounted through a symbolic link and directly
        // is found to be one. If resolving fails, the path as given serves as the key.
        const stdfs::path real = stdfs::weakly_canonical(mount.host, ec);
        // A reference to the slot in the map: assigning to disk below stores it for the next
        // partition of the same image.
        std::shared_ptr<ImageDisk>& disk = disks[(ec ? mount.host : real).string()];
        if (!disk) {
            // An image in a virtual machine's own format is read through QEMU's view of its disk.
            std::shared_ptr<RawView> view;
            // Without a recognised format the view stays null, and the checks are told so through
            // the same empty format.
            const auto format = qemu::imageFormat(mount.host);
            if (format) view = std::make_shared<qemu::QemuExport>(mount.host, *format);
            disk = std::make_shared<ImageDisk>(mount.host, ImageDrive::Options{}.lockWait, std::move(view),
                                               std::make_shared<qemu::QemuChecks>(mount.host, format),
                                               mounts.checkedWrites);
        }
        return {std::make_shared<ImageDrive>(disk, mount.partition, ImageDrive::Options{}), disk};
    });
}

FileSystem FileSystem::fromEnvironment() { return fromEnvironment(Environment::fromProcess()); }

FileSystem FileSystem::fromEnvironment(const Environment& env) {
    FileSystem fs(loadMounts(env));
    // Our own default folders are made on first use; folders the user mapped are left alone.
    for (const stdfs::path& folder : {env.dataHome / "vistrel" / "drive_c", env.configHome / "vistrel" / "startup"}) {
        // A default folder is made only if some mount leads exactly to it. When the user maps the
        // drive elsewhere, the unused default does not appear on the host.
        const std::vector<std::string> wanted = hostParts(folder);
        for (const Mount& mount : fs.mounts().mounts) {
            if (!mount.hostFolder() || hostParts(mount.host) != wanted) continue;
            std::error_code ec;
            // The error is not looked at, so a folder that cannot be made does not stop the start.
            stdfs::create_directories(folder, ec);
            break;
        }
    }
    return fs;
}

const MountTable& FileSystem::mounts() const { return map_->table(); }

Result<stdfs::path> FileSystem::hostPath(const std::string& path) const {
    auto located = map_->locate(path, "find");
    if (!located) return located.error();
    return hostPathOf(*located);
}

// Takes the stamp of the image file for a path on a disk image and of the file itself otherwise. A
// change anywhere in an image therefore changes the stamp of each path on it.
std::optional<FileStamp> FileSystem::stampOf(const std::string& path) const {
    auto located = map_->locate(path, "find");
    if (!located) return std::nullopt;
    stdfs::path file;
    // Drives and mounts run in parallel: drives()[i] belongs to mounts[i]. The loop depends on
    // this order to get from a drive back to its image. Host mounts are passed over by the image
    // test, so file stays empty for them.
    const std::vector<std::shared_ptr<Drive>>& drives = map_->drives();
    for (std::size_t i = 0; i < drives.size() && file.empty(); ++i)
        if (drives[i].get() == located->drive && map_->table().mounts[i].image) file = map_->table().mounts[i].host;
    if (file.empty()) {
        auto host = hostPathOf(*located);
        if (!host) return std::nullopt;
        file = *host;
    }
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp::of(st);
}

// Builds a text that can serve as a key for a place. On partition 1 of /d/a.img, the parts {"Set",
// "a1"} give "image:/d/a.img#1:/SET/A1", and the root of that partition gives
// "image:/d/a.img#1:/".
Result<std::string> FileSystem::locationOf(const std::string& path) const {
    auto located = map_->locate(path, "find");
    if (!located) return located.error();
    // A disk image's drive is its own, and its names are the same in any
    // case: told without reading the image, so that a caller that needs it
    // before it holds the image (the history's folder) reads nothing.
    const std::vector<std::shared_ptr<Drive>>& drives = map_->drives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const Mount& mount = map_->table().mounts[i];
        if (drives[i].get() != located->drive || !mount.image) continue;
        std::string inside;
        for (const std::string& part : located->place.parts) {
            inside += '/';
            // Only the letters a to z are raised, whatever the locale; other bytes, such as those
            // of accented letters, stay as they are.
            for (char c : part) inside += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        return "image:" + mount.host.string() + "#" + std::to_string(mount.partition) + ":" +
               (inside.empty() ? std::string("/") : inside);
    }
    // A host folder's path says all, each name as stored.
    auto resolved = resolve(*located->drive, located->place, true);
    // The last name may be missing, so a folder has a location before it is made, but one missing
    // earlier on the way is an error.
    if (!resolved) return resolved.error();
    return resolved->string();
}

std::string FileSystem::windowsPath(const stdfs::path& host) const { return map_->windowsPathOf(host); }

Listing FileSystem::list(const std::string& pattern, Filter filter) const {
    Listing listing;
    listing.names_ = matches(*map_, pattern, filter, SIZE_MAX);
    return listing;
}

std::string FileSystem::find(const std::string& pattern, Filter filter) const {
    auto names = matches(*map_, pattern, filter, 1);
    return names.empty() ? std::string() : names.front();
}

// Takes the path as the folder itself, with no pattern split off, and so needs no trailing
// backslash. Unlike list(), it reports why a folder could not be read.
Result<std::vector<FolderEntry>> FileSystem::listFolder(const std::string& folder, Filter filter) const {
    auto located = map_->locate(folder, "list");
    if (!located) return located.error();
    std::vector<FolderEntry> entries;
    const Status listed = located->drive->list(located->place, "*", filter, [&](const FolderEntry& entry) {
        entries.push_back(entry);
        return true;
    });
    if (!listed) return listed.error();
    return entries;
}

namespace {

// The visible sub-folders of folder and whether it holds marker, from two
// listings: the folders, then the marker looked up as exists() looks it up.
Result<SubFolders> composedSubFolders(Drive& drive, const Place& folder, std::string_view marker) {
    // The field seen is left unset in this result, which tells a caller that it has no stamps to
    // compare later and must list again.
    SubFolders result;
    const Status listed = drive.list(folder, "*", Filter::Folders, [&](const FolderEntry& entry) {
        // Filter::Folders lets ordinary visible files through as well, so the folder attribute has
        // to be tested here.
        if (entry.folder) result.names.push_back(entry.name);
        return true;
    });
    if (!listed) return listed.error();
    if (!marker.empty()) {
        const Status looked = drive.list(folder, marker, Filter::Normal, [&](const FolderEntry&) {
            result.holdsMarker = true;
            // One match settles the question, so the rest of the folder need not be read.
            return false;
        });
        if (!looked) return looked.error();
    }
    return result;
}

Result<SubFolders> subFoldersOf(const DriveMap& map, const std::string& folder, std::string_view marker,
                                bool stamped) {
    auto located = map.locate(folder, "list", true);
    if (!located) return located.error();
    // The drive's own way is tried first. When it gives nothing, the two listings do the work, and
    // then there are no stamps even if they were asked for.
    if (auto fast = located->drive->subFolders(located->place, marker, stamped)) return std::move(*fast);
    return composedSubFolders(*located->drive, located->place, marker);
}

}  // namespace

Result<SubFolders> FileSystem::listSubFolders(const std::string& folder, std::string_view marker) const {
    return subFoldersOf(*map_, folder, marker, false);
}

Result<SubFolders> FileSystem::stampedSubFolders(const std::string& folder, std::string_view marker) const {
    return subFoldersOf(*map_, folder, marker, true);
}

// A path that can no longer be located counts as changed, so the caller reads the folder again. It
// is located with the same arguments as in subFoldersOf, so that the stamps are compared against
// the folder they came from.
bool FileSystem::stampsUnchanged(const std::string& folder, const std::vector<SeenEntry>& seen) const {
    auto located = map_->locate(folder, "list", true);
    return located && located->drive->stampsUnchanged(located->place, seen);
}

Result<Attributes> FileSystem::attributes(const std::string& path) const {
    auto located = map_->locate(path, "read attributes");
    if (!located) return located.error();
    auto found = located->drive->stat(located->place, false);
    if (!found) return found.error();
    // Attributes may be dereferenced unchecked because stat was asked with false: an entry that is
    // missing has already returned as an error. With true, as in canReplaceAt, they must be tested
    // first.
    return *found->attributes;
}

// Default attributes are all false, so this clears read-only, hidden, system and archive at once.
Status FileSystem::setNormal(const std::string& path) { return setAttributes(path, Attributes{}); }

Status FileSystem::setAttributes(const std::string& path, const Attributes& wanted) {
    auto located = map_->locate(path, "set attributes");
    if (!located) return located.error();
    return located->drive->setAttributes(located->place, wanted);
}

namespace {

// A copy made ready: its source read or found, its target's drive and place.
struct PlannedCopy {
    Drive* drive = nullptr;
    Replacement replacement;
};

// Finds and reads the source before looking at the target, so when both are wrong the source's
// error is the one told. Nothing is written here.
Result<PlannedCopy> planCopy(const DriveMap& map, const std::string& source, const std::string& target) {
    auto from = map.locate(source, "copy");
    if (!from) return from.error();
    auto bytes = from->drive->read(from->place);
    if (!bytes) return bytes.error();
    auto to = map.locate(target, "copy");
    if (!to) return to.error();
    return PlannedCopy{to->drive, Replacement{std::move(to.value().place), std::move(bytes.value()), WriteMode::Copy}};
}

}  // namespace

Status FileSystem::copy(const std::string& source, const std::string& target) {
    auto planned = planCopy(*map_, source, target);
    if (!planned) return planned.error();
    const Replacement& r = planned->replacement;
    return planned->drive->replace(r.target, r.source, r.mode);
}

// Works in three steps: refuse early if a target is certain to fail, plan each pair, then hand
// over neighbouring copies onto one drive as a run. Targets on drives A, A, B, A make three runs,
// {0, 1}, {2} and {3}, because joining the last to the first would break the order of the
// outcomes.
std::vector<Status> FileSystem::copyAll(const std::vector<std::pair<std::string, std::string>>& pairs,
                                        bool stopAtFailure, const std::function<Status()>& before) {
    std::vector<Status> outcomes;
    // Asked once, whichever drive gets there first.
    std::optional<Status> asked;
    // Remembers the first answer, a refusal included, and repeats it for later runs. Without
    // before the answer is ok.
    const BeforeReplacing once = [&]() -> Status {
        if (!asked) asked = before ? before() : Status();
        return *asked;
    };
    if (stopAtFailure) {
        // A target that is certain to refuse its copy (a missing folder, a
        // folder or a read-only file in its place) is found before anything
        // is written, and then nothing is.
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            auto to = map_->locate(pairs[k].second, "copy");
            const Status certain = to ? canReplaceAt(*to, true) : Status(to.error());
            if (certain) continue;
            // Outcomes match the pairs from the front. If pair 2 of five is certain to fail, the
            // result has three: two NotAttempted that quote the reason, then the failure itself.
            // The pairs after it get none.
            for (std::size_t i = 0; i < k; ++i)
                outcomes.push_back(Error{ErrorCode::NotAttempted, "copy", pairs[i].second,
                                         "not copied, since " + certain.error().message()});
            outcomes.push_back(certain);
            return outcomes;
        }
    }
    std::vector<Result<PlannedCopy>> plans;
    // Sources are read or found for the whole list before the first target is touched. A failed
    // plan stays in its position, so that its error comes out in order below.
    for (const auto& [source, target] : pairs) plans.push_back(planCopy(*map_, source, target));
    // A run of copies onto one drive goes to it together; false when the
    // copies must stop after it.
    Drive* runDrive = nullptr;
    std::vector<Replacement> run;
    auto flush = [&] {
        // Also covers the very first copy, when runDrive is still null: the empty run returns
        // before the pointer is used.
        if (run.empty()) return true;
        std::vector<Status> done;
        // A drive with no joint way gives nothing here, and the copies are then made one at a time
        // below. It receives once as well, so whichever route is taken asks the same question.
        if (auto together = runDrive->replaceAll(run, stopAtFailure, once)) {
            done = std::move(*together);
        } else if (Status ready = once(); !ready) {
            // The caller refused, so no target is touched. Each copy gets the refusal under its
            // own target's name, or just the first one when copying stops at a failure.
            for (const Replacement& r : run) {
                done.push_back(r.target.error(ready.error().code, ready.error().reason));
                if (stopAtFailure) break;
            }
        } else {
            for (const Replacement& r : run) {
                done.push_back(runDrive->replace(r.target, r.source, r.mode));
                if (stopAtFailure && !done.back()) break;
            }
        }
        // Fewer outcomes than copies mean that the drive stopped early, so the sizes are compared
        // before the outcomes themselves.
        const bool whole =
            done.size() == run.size() && std::all_of(done.begin(), done.end(), [](const Status& s) { return s.ok(); });
        outcomes.insert(outcomes.end(), done.begin(), done.end());
        run.clear();
        // Without stopAtFailure this is true whatever happened, and the next run goes ahead.
        return whole || !stopAtFailure;
    };
    for (Result<PlannedCopy>& planned : plans) {
        if (!planned) {
            if (!flush()) return outcomes;  // the ones before it first, as one at a time
            outcomes.push_back(planned.error());
            if (stopAtFailure) return outcomes;
            continue;
        }
        // A change of drive closes the run. It must be flushed before runDrive is set anew, or the
        // waiting copies would go to the wrong drive.
        if (planned->drive != runDrive && !flush()) return outcomes;
        runDrive = planned->drive;
        run.push_back(std::move(planned.value().replacement));
    }
    // The last run has no later copy to trigger it. Its answer does not matter, since nothing
    // follows.
    flush();
    return outcomes;
}

Status FileSystem::remove(const std::string& path) {
    auto located = map_->locate(path, "delete");
    if (!located) return located.error();
    const Place& place = located->place;
    auto found = located->drive->stat(place, false);
    if (!found) return found.error();
    // Folders are turned away here because removeFolder ends in the same drive call, which
    // therefore cannot be relied on to refuse them.
    if (found->attributes->folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (found->attributes->readOnly) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    return located->drive->remove(place);
}

// Locates the path once for its error alone, since planListing drops the reason. Then it gathers
// the names and deletes them one by one, going on after a failure.
Status FileSystem::removeFiles(const std::string& pattern) {
    const char* op = "delete";
    auto located = map_->locate(pattern, op);
    if (!located) return located.error();
    auto plan = planListing(*map_, pattern, op);
    if (!plan) {
        // Say why: the folder is missing.
        auto resolved = resolve(*located->drive, located->place, false);
        return resolved ? hostError(ENOENT, op, pattern) : resolved.error();
    }
    if (!plan->mountedName.empty()) return ownError(ErrorCode::AccessDenied, op, pattern, "it is a folder");
    std::vector<std::string> names;
    // No filter is given, so hidden and system files are among the names. Deleting starts only
    // after the listing has ended, so the folder does not change while it is being read.
    const Status listed = plan->drive->list(plan->folder, plan->pattern, std::nullopt, [&](const FolderEntry& entry) {
        if (!entry.folder) names.push_back(entry.name);
        return true;
    });
    if (!listed) return listed;
    // The Windows folder text as given, to name a file that could not go.
    const std::string folderText = pattern.substr(0, pattern.find_last_of('\\') + 1);
    Status first;
    for (const std::string& name : names) {
        Place file = plan->folder;
        file.parts.push_back(name);
        file.text = folderText + name;
        // Only the first failure is kept; later ones do not replace it, and the remaining files
        // are still tried.
        if (Status gone = plan->drive->remove(file); !gone && first.ok()) first = gone;
    }
    return first;
}

Status FileSystem::makeFolder(const std::string& path) {
    auto located = map_->locate(path, "make folder");
    if (!located) return located.error();
    return located->drive->makeFolder(located->place);
}

Status FileSystem::removeFolder(const std::string& path) {
    auto located = map_->locate(path, "remove folder");
    if (!located) return located.error();
    const Place& place = located->place;
    // No parts below the base means that the path names the base itself, which is not an entry
    // that can be taken out of a folder.
    if (place.parts.empty())
        return ownError(ErrorCode::AccessDenied, "remove folder", path,
                        "a drive root, a mapped folder or the current directory stays");
    auto found = located->drive->stat(place, false);
    if (!found) return found.error();
    if (!found->attributes->folder) return place.error(ErrorCode::NotFound, std::strerror(ENOTDIR));
    struct stat st, cwd;
    // Device and inode are compared instead of the paths, so the current directory is recognised
    // through a link or another spelling too. Paths inside an image are skipped, since the host's
    // stat would look for them in the wrong place.
    if (!located->disk && ::stat(found->path.c_str(), &st) == 0 && ::stat(".", &cwd) == 0 && st.st_dev == cwd.st_dev &&
        st.st_ino == cwd.st_ino)
        return place.error(ErrorCode::AccessDenied, "it is the current directory");
    return located->drive->remove(place);
}

Status FileSystem::rename(const std::string& from, const std::string& to) {
    auto source = map_->locate(from, "rename");
    if (!source) return source.error();
    auto target = map_->locate(to, "rename");
    if (!target) return target.error();
    if (source->place.parts.empty() || target->place.parts.empty())
        return ownError(ErrorCode::AccessDenied, "rename", from, "a drive root or a mapped folder keeps its name");
    // Compares drive objects, not letters. Two host folders mounted under different letters share
    // one HostDrive and pass this test; a host folder and an image, or two partitions of one
    // image, do not.
    if (source->drive != target->drive)
        return ownError(ErrorCode::AccessDenied, "rename", from, "it cannot be renamed onto another drive (" + to + ")");
    return source->drive->rename(source->place, target->place);
}

Status FileSystem::createFile(const std::string& path, const std::string& content) {
    auto located = map_->locate(path, "create");
    if (!located) return located.error();
    // The content is handed over in memory, with no host file behind it. WriteMode::Create is what
    // sets this apart from writeFile, whose Rewrite accepts an existing file.
    return located->drive->replace(located->place, Source{{}, content, true, path, {}}, WriteMode::Create);
}

Status FileSystem::flush(const std::string& path) {
    auto located = map_->locate(path, "flush");
    if (!located) return located.error();
    return located->drive->flush(located->place);
}

Status FileSystem::createEmpty(const std::string& path) {
    auto located = map_->locate(path, "create");
    if (!located) return located.error();
    return located->drive->replace(located->place, Source{{}, {}, true, path, {}}, WriteMode::Rewrite);
}

// Checks kind and size through stat, then lets the drive supply the source. Either the bytes are
// already in memory and are moved out, or the source names a host file, which is opened and read
// here.
Result<std::string> FileSystem::readFile(const std::string& path) const {
    auto located = map_->locate(path, "read");
    if (!located) return located.error();
    const Place& place = located->place;
    auto found = located->drive->stat(place, false);
    if (!found) return found.error();
    if (found->attributes->folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    // Larger than any screen, picture or settings file: refused before
    // anything is read, so such a file costs no memory. A copy still takes it.
    auto tooLarge = [&] { return place.error(ErrorCode::TooLarge, tooLargeToRead()); };
    if (found->size > kMaxReadBytes) return tooLarge();
    auto source = located->drive->read(place);
    if (!source) return source.error();
    if (source->inMemory) return std::move(source.value().bytes);
    std::string notAFile;
    const int fd = openPlainFile(source->hostFile, notAFile);
    // A failed open comes in two kinds: a text in notAFile says that something other than a plain
    // file is there, and otherwise errno holds the cause. The text has to be tested first.
    if (fd < 0 && !notAFile.empty()) return place.error(ErrorCode::AccessDenied, notAFile);
    if (fd < 0) return hostError(errno, place.operation, path);
    struct stat st {};
    std::optional<std::string> content;
    if (::fstat(fd, &st) == 0) content = readAll(fd, std::size_t(st.st_size));
    // Saved before close, which may overwrite errno. It is used only if content is empty, after a
    // failed fstat or a failed read.
    const int err = errno;
    ::close(fd);
    // EFBIG from reading gets the same answer as the size check above, so a file found too large
    // only at this point is told alike.
    if (!content) return err == EFBIG ? tooLarge() : hostError(err, place.operation, path);
    return std::move(*content);
}

Status FileSystem::writeFile(const std::string& path, const std::string& content) {
    auto located = map_->locate(path, "write");
    if (!located) return located.error();
    return located->drive->replace(located->place, Source{{}, content, true, path, {}}, WriteMode::Rewrite);
}

std::string FileSystem::currentDirectory() const { return map_->windowsPathOf(hostWorkingDirectory()); }

Status FileSystem::setCurrentDirectory(const std::string& path) {
    auto located = map_->locate(path, "change directory");
    if (!located) return located.error();
    const Place& place = located->place;
    // The working directory belongs to the host process, and chdir cannot enter a folder that
    // exists only inside an image.
    if (located->disk)
        return place.error(ErrorCode::AccessDenied, "a folder inside the disk image " + located->disk->image().string() +
                                                        " cannot be the current directory");
    auto folder = resolve(*located->drive, place, false);
    if (!folder) return folder.error();
    // This moves the whole process, not just this object, so relative host paths used elsewhere in
    // the program shift with it.
    if (::chdir(folder->c_str()) != 0) return hostError(errno, place.operation, place.text);
    return {};
}

void FileSystem::readAhead(const std::string& path, bool forChanges) const {
    // A path that cannot be located is passed over in silence; the operation that follows meets
    // the same error and can report it.
    if (auto located = map_->locate(path, "read")) located->drive->readAhead(forChanges);
}

Status FileSystem::holdForChanges(const std::string& path) const {
    auto located = map_->locate(path, "use");
    if (!located) return located.error();
    return located->drive->hold(located->place);
}

namespace {

// paths located, grouped by the drive each lies on; those mapped nowhere left out.
std::vector<std::pair<Drive*, std::vector<Place>>> byDrive(const DriveMap& map, const std::vector<std::string>& paths) {
    // A list searched in order keeps the drives as first met: paths on A, B, A give A with places
    // 0 and 2, then B with place 1. Each drive thus gets a single call with its places in the
    // order given.
    std::vector<std::pair<Drive*, std::vector<Place>>> byDrive;
    for (const std::string& path : paths) {
        auto located = map.locate(path, "read");
        if (!located) continue;
        auto same = std::find_if(byDrive.begin(), byDrive.end(), [&](const auto& d) { return d.first == located->drive; });
        // The iterator must be taken from insert, because growing the vector can make the old end
        // invalid.
        if (same == byDrive.end()) same = byDrive.insert(byDrive.end(), {located->drive, {}});
        same->second.push_back(std::move(located->place));
    }
    return byDrive;
}

}  // namespace

void FileSystem::readTogether(const std::vector<std::string>& paths) const {
    for (auto& [drive, places] : byDrive(*map_, paths)) drive->readTogether(places);
}

void FileSystem::readWithHold(const std::vector<std::string>& paths) const {
    for (auto& [drive, places] : byDrive(*map_, paths)) drive->readWithHold(places);
}

void FileSystem::releaseHolds() const {
    // There is one slot for each mount, so a drive shared by several host folders is met more than
    // once and its release must bear being repeated.
    for (const auto& drive : map_->drives()) drive->release();
}

Status FileSystem::canReplace(const std::string& target, bool readOnlyRefuses) const {
    auto to = map_->locate(target, "copy");
    if (!to) return to.error();
    return canReplaceAt(*to, readOnlyRefuses);
}

std::vector<std::string> FileSystem::takeNotices() {
    std::vector<std::string> notices;
    for (const auto& drive : map_->drives()) {
        std::vector<std::string> more = drive->takeNotices();
        notices.insert(notices.end(), more.begin(), more.end());
    }
    return notices;
}

Result<DiskLayout> FileSystem::diskLayout(const std::string& path) const {
    auto located = map_->locate(path, "read the partition table of");
    if (!located) return located.error();
    if (!located->disk) return located->place.error(ErrorCode::NotMapped, "it is a folder, not a disk image");
    // The layout is that of the whole disk, so paths on different partitions of one image give the
    // same answer.
    return located->disk->layout();
}

Status FileSystem::usable(const std::string& path) const {
    auto located = map_->locate(path, "use");
    if (!located) return located.error();
    return located->drive->usable();
}

// Goes through the drives in the order of the mounts and stops at the first that cannot be used,
// so a later fault shows only once the earlier one is gone.
Status FileSystem::checkDrives() const {
    for (const auto& drive : map_->drives())
        if (Status usable = drive->usable(); !usable) return usable;
    return {};
}

}  // namespace vistrel::fs
