#include "platform/fs/FileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/fs/DriveMap.h"
#include "platform/fs/host/HostDrive.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostNames.h"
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
    Drive* drive = nullptr;
    Place folder;
    std::string pattern = "*";  // the whole folder unless the path ends in a name
    bool dotEntries = false;  // "." and ".." may be listed
    std::string mountedName;  // the path names a mounted folder itself: this entry only
};

std::optional<ListingPlan> planListing(const DriveMap& map, const std::string& text, const char* operation) {
    std::string reason;
    auto parsed = parseWinPath(text, reason);
    if (!parsed) return std::nullopt;
    auto located = map.locate(*parsed, operation, text);
    if (!located) return std::nullopt;
    Located& where = located.value();

    const bool wholeFolder = parsed->trailingSeparator || (parsed->parts.empty() && parsed->ups == 0);
    ListingPlan plan;
    plan.drive = where.drive;
    plan.folder = where.place;
    std::vector<std::string>& folderParts = plan.folder.parts;
    if (wholeFolder) {
        // the whole folder: the pattern stays "*"
    } else if (!folderParts.empty()) {
        plan.pattern = std::move(folderParts.back());
        folderParts.pop_back();
    } else {
        // The path ends at a mounted folder: the folder itself is the one entry.
        if (where.baseName.empty()) return std::nullopt;
        plan.mountedName = where.baseName;
        return plan;
    }
    if (!hasWildcards(plan.pattern)) {
        plan.dotEntries = false;  // "." and ".." never reach here as names
    } else if (folderParts.empty()) {
        // A drive root has no "." and "..", as on Windows.
        plan.dotEntries = !(where.baseIsDriveRoot ? *where.baseIsDriveRoot : map.isDriveRootHost(where.place.base));
    } else {
        plan.dotEntries = true;
    }
    return plan;
}

std::vector<std::string> matches(const DriveMap& map, const std::string& text, Filter filter, std::size_t limit) {
    auto plan = planListing(map, text, "list");
    if (!plan || limit == 0) return {};
    if (!plan->mountedName.empty()) {
        auto a = plan->drive->attributes(plan->folder);
        if (a && passesFilter(filter, a->folder, a->hidden, a->system)) return {plan->mountedName};
        return {};
    }
    return plan->drive->matches(plan->folder, plan->pattern, filter, limit, plan->dotEntries);
}

}  // namespace

std::string Listing::next() { return pos_ < names_.size() ? names_[pos_++] : std::string(); }

FileSystem::FileSystem(MountTable mounts) {
    auto host = std::make_shared<HostDrive>();
    // The drives on partitions of one image share it: one lock for their turns, one view of its disk.
    std::map<std::string, std::shared_ptr<ImageDisk>> disks;
    map_ = std::make_shared<DriveMap>(mounts, host, [&](const Mount& mount) -> std::shared_ptr<Drive> {
        if (!mount.image) return host;
        std::error_code ec;
        const stdfs::path real = stdfs::weakly_canonical(mount.host, ec);
        std::shared_ptr<ImageDisk>& disk = disks[(ec ? mount.host : real).string()];
        if (!disk) {
            // An image in a virtual machine's own format is read through QEMU's view of its disk.
            std::shared_ptr<RawView> view;
            const auto format = qemu::imageFormat(mount.host);
            if (format) view = std::make_shared<qemu::QemuExport>(mount.host, *format);
            disk = std::make_shared<ImageDisk>(mount.host, ImageDrive::Options{}.lockWait, std::move(view),
                                               std::make_shared<qemu::QemuChecks>(mount.host, format),
                                               mounts.checkedWrites);
        }
        return std::make_shared<ImageDrive>(disk, mount.partition, ImageDrive::Options{});
    });
}

FileSystem FileSystem::fromEnvironment() { return fromEnvironment(Environment::fromProcess()); }

FileSystem FileSystem::fromEnvironment(const Environment& env) {
    FileSystem fs(loadMounts(env));
    // Our own default folders are made on first use; folders the user mapped are left alone.
    for (const stdfs::path& folder : {env.dataHome / "vistrel" / "drive_c", env.configHome / "vistrel" / "startup"}) {
        const std::vector<std::string> wanted = hostParts(folder);
        for (const Mount& mount : fs.mounts().mounts) {
            if (!mount.hostFolder() || hostParts(mount.host) != wanted) continue;
            std::error_code ec;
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
    return located->drive->hostPath(located->place);
}

std::optional<FileStamp> FileSystem::stampOf(const std::string& path) const {
    auto located = map_->locate(path, "find");
    if (!located) return std::nullopt;
    stdfs::path file;
    const std::vector<std::shared_ptr<Drive>>& drives = map_->drives();
    for (std::size_t i = 0; i < drives.size() && file.empty(); ++i)
        if (drives[i].get() == located->drive && map_->table().mounts[i].image) file = map_->table().mounts[i].host;
    if (file.empty()) {
        auto host = located->drive->hostPath(located->place);
        if (!host) return std::nullopt;
        file = *host;
    }
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileStamp::of(st);
}

Result<std::string> FileSystem::locationOf(const std::string& path) const {
    auto located = map_->locate(path, "find");
    if (!located) return located.error();
    auto resolved = located->drive->resolve(located->place, true);
    if (!resolved) return resolved.error();
    // A disk image's drive is its own; a host folder's path says all.
    const std::vector<std::shared_ptr<Drive>>& drives = map_->drives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const Mount& mount = map_->table().mounts[i];
        if (drives[i].get() == located->drive && mount.image)
            return "image:" + mount.host.string() + "#" + std::to_string(mount.partition) + ":" + resolved->string();
    }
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

Result<std::vector<FolderEntry>> FileSystem::listFolder(const std::string& folder, Filter filter) const {
    auto located = map_->locate(folder, "list");
    if (!located) return located.error();
    return located->drive->listFolder(located->place, filter);
}

Result<SubFolders> FileSystem::listSubFolders(const std::string& folder, std::string_view marker) const {
    auto located = map_->locate(folder, "list", true);
    if (!located) return located.error();
    return located->drive->listSubFolders(located->place, marker);
}

Result<SubFolders> FileSystem::stampedSubFolders(const std::string& folder, std::string_view marker) const {
    auto located = map_->locate(folder, "list", true);
    if (!located) return located.error();
    return located->drive->stampedSubFolders(located->place, marker);
}

bool FileSystem::stampsUnchanged(const std::string& folder, const std::vector<SeenEntry>& seen) const {
    auto located = map_->locate(folder, "list", true);
    return located && located->drive->stampsUnchanged(located->place, seen);
}

Result<Attributes> FileSystem::attributes(const std::string& path) const {
    auto located = map_->locate(path, "read attributes");
    if (!located) return located.error();
    return located->drive->attributes(located->place);
}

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

Result<PlannedCopy> planCopy(const DriveMap& map, const std::string& source, const std::string& target) {
    auto from = map.locate(source, "copy");
    if (!from) return from.error();
    auto bytes = from->drive->source(from->place);
    if (!bytes) return bytes.error();
    auto to = map.locate(target, "copy");
    if (!to) return to.error();
    return PlannedCopy{to->drive, Replacement{std::move(to.value().place), std::move(bytes.value()), false}};
}

}  // namespace

Status FileSystem::copy(const std::string& source, const std::string& target) {
    auto planned = planCopy(*map_, source, target);
    if (!planned) return planned.error();
    const Replacement& r = planned->replacement;
    return planned->drive->replace(r.target, r.source, r.keepAttributes);
}

std::vector<Status> FileSystem::copyAll(const std::vector<std::pair<std::string, std::string>>& pairs,
                                        bool stopAtFailure) {
    std::vector<Status> outcomes;
    if (stopAtFailure) {
        // A target that is certain to refuse its copy (a missing folder, a
        // folder or a read-only file in its place) is found before anything
        // is written, and then nothing is.
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            auto to = map_->locate(pairs[k].second, "copy");
            const Status certain = to ? to->drive->canReplace(to->place, true) : Status(to.error());
            if (certain) continue;
            for (std::size_t i = 0; i < k; ++i)
                outcomes.push_back(Error{ErrorCode::NotAttempted, "copy", pairs[i].second,
                                         "not copied, since " + certain.error().message()});
            outcomes.push_back(certain);
            return outcomes;
        }
    }
    std::vector<Result<PlannedCopy>> plans;
    for (const auto& [source, target] : pairs) plans.push_back(planCopy(*map_, source, target));
    // A run of copies onto one drive goes to it together; false when the
    // copies must stop after it.
    Drive* runDrive = nullptr;
    std::vector<Replacement> run;
    auto flush = [&] {
        if (run.empty()) return true;
        const std::vector<Status> done = runDrive->replaceAll(run, stopAtFailure);
        const bool whole =
            done.size() == run.size() && std::all_of(done.begin(), done.end(), [](const Status& s) { return s.ok(); });
        outcomes.insert(outcomes.end(), done.begin(), done.end());
        run.clear();
        return whole || !stopAtFailure;
    };
    for (Result<PlannedCopy>& planned : plans) {
        if (!planned) {
            if (!flush()) return outcomes;  // the ones before it first, as one at a time
            outcomes.push_back(planned.error());
            if (stopAtFailure) return outcomes;
            continue;
        }
        if (planned->drive != runDrive && !flush()) return outcomes;
        runDrive = planned->drive;
        run.push_back(std::move(planned.value().replacement));
    }
    flush();
    return outcomes;
}

Status FileSystem::remove(const std::string& path) {
    auto located = map_->locate(path, "delete");
    if (!located) return located.error();
    return located->drive->remove(located->place);
}

Status FileSystem::removeFiles(const std::string& pattern) {
    const char* op = "delete";
    auto located = map_->locate(pattern, op);
    if (!located) return located.error();
    auto plan = planListing(*map_, pattern, op);
    if (!plan) {
        // Say why: the folder is missing.
        auto resolved = located->drive->resolve(located->place, false);
        return resolved ? hostError(ENOENT, op, pattern) : resolved.error();
    }
    if (!plan->mountedName.empty()) return ownError(ErrorCode::AccessDenied, op, pattern, "it is a folder");
    // The Windows folder text as given, to name a file that could not go.
    const std::string folderText = pattern.substr(0, pattern.find_last_of('\\') + 1);
    return plan->drive->removeFiles(plan->folder, plan->pattern, folderText);
}

Status FileSystem::makeFolder(const std::string& path) {
    auto located = map_->locate(path, "make folder");
    if (!located) return located.error();
    return located->drive->makeFolder(located->place);
}

Status FileSystem::removeFolder(const std::string& path) {
    auto located = map_->locate(path, "remove folder");
    if (!located) return located.error();
    if (located->place.parts.empty())
        return ownError(ErrorCode::AccessDenied, "remove folder", path,
                        "a drive root, a mapped folder or the current directory stays");
    return located->drive->removeFolder(located->place);
}

Status FileSystem::rename(const std::string& from, const std::string& to) {
    auto source = map_->locate(from, "rename");
    if (!source) return source.error();
    auto target = map_->locate(to, "rename");
    if (!target) return target.error();
    if (source->place.parts.empty() || target->place.parts.empty())
        return ownError(ErrorCode::AccessDenied, "rename", from, "a drive root or a mapped folder keeps its name");
    if (source->drive != target->drive)
        return ownError(ErrorCode::AccessDenied, "rename", from, "it cannot be renamed onto another drive (" + to + ")");
    return source->drive->rename(source->place, target->place);
}

Status FileSystem::createFile(const std::string& path, const std::string& content) {
    auto located = map_->locate(path, "create");
    if (!located) return located.error();
    return located->drive->createFile(located->place, content);
}

Status FileSystem::flush(const std::string& path) {
    auto located = map_->locate(path, "flush");
    if (!located) return located.error();
    return located->drive->flush(located->place);
}

Status FileSystem::createEmpty(const std::string& path) {
    auto located = map_->locate(path, "create");
    if (!located) return located.error();
    return located->drive->createEmpty(located->place);
}

Result<std::string> FileSystem::readFile(const std::string& path) const {
    auto located = map_->locate(path, "read");
    if (!located) return located.error();
    return located->drive->readFile(located->place);
}

Status FileSystem::writeFile(const std::string& path, const std::string& content) {
    auto located = map_->locate(path, "write");
    if (!located) return located.error();
    return located->drive->replace(located->place, Source{{}, content, true, path, {}}, true);
}

std::string FileSystem::currentDirectory() const { return map_->windowsPathOf(hostWorkingDirectory()); }

Status FileSystem::setCurrentDirectory(const std::string& path) {
    auto located = map_->locate(path, "change directory");
    if (!located) return located.error();
    return located->drive->enter(located->place);
}

void FileSystem::readAhead(const std::string& path, bool forChanges) const {
    if (auto located = map_->locate(path, "read")) located->drive->readAhead(forChanges);
}

Status FileSystem::holdForChanges(const std::string& path) const {
    auto located = map_->locate(path, "use");
    if (!located) return located.error();
    return located->drive->hold();
}

void FileSystem::releaseHolds() const {
    for (const auto& drive : map_->drives()) drive->release();
}

Status FileSystem::canReplace(const std::string& target, bool readOnlyRefuses) const {
    auto to = map_->locate(target, "copy");
    if (!to) return to.error();
    return to->drive->canReplace(to->place, readOnlyRefuses);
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
    return located->drive->diskLayout(located->place);
}

Status FileSystem::usable(const std::string& path) const {
    auto located = map_->locate(path, "use");
    if (!located) return located.error();
    return located->drive->usable();
}

Status FileSystem::checkDrives() const {
    for (const auto& drive : map_->drives())
        if (Status usable = drive->usable(); !usable) return usable;
    return {};
}

}  // namespace vistrel::fs
