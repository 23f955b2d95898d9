#include "platform/fs/image/ImageDrive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/ImageListing.h"
#include "platform/fs/image/ImageRepair.h"

namespace vistrel::fs {

namespace stdfs = std::filesystem;

namespace {

// File times come from a clock that moves in steps of a few milliseconds: a
// change made within one step of the last leaves the time as it was. A tree
// read while the image's time was older than this is sure to see any later
// change in the time.
constexpr std::chrono::milliseconds kClockStep{100};

bool olderThanClockStep(const timespec& mtime) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age = std::chrono::seconds(now.tv_sec - mtime.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - mtime.tv_nsec);
    return age > kClockStep;
}

// mattrib finds no file in a root that holds none: that is an empty listing,
// not a failure. (Any other folder holds its "." and "..".)
bool foundNothing(const ToolRun& run) {
    const std::string notFound = ": File \"::/*\" not found\n";
    return run.end == ToolRun::End::Exited && run.code == 1 && run.err.ends_with(notFound) &&
           run.err.find('\n') == run.err.size() - 1;
}

// The folder of the Windows installation, which is read ahead with the root.
bool windowsFolder(const ListedEntry& entry) {
    return entry.attributes.folder && sameName(entry.path, "/WINDOWS");
}

}  // namespace

ImageDrive::ImageDrive(stdfs::path image, int partition) : ImageDrive(std::move(image), partition, Options{}) {}

ImageDrive::ImageDrive(stdfs::path image, int partition, Options options)
    : ImageDrive(std::move(image), partition, options, nullptr) {}

ImageDrive::ImageDrive(stdfs::path image, int partition, Options options, std::shared_ptr<RawView> view)
    : ImageDrive(std::make_shared<ImageDisk>(std::move(image), options.lockWait, std::move(view)), partition, options) {}

ImageDrive::ImageDrive(std::shared_ptr<ImageDisk> disk, int partition, Options options)
    : hold_(std::move(disk), partition, options.limits) {
    hold_.disk().join(this);
}

ImageDrive::~ImageDrive() {
    if (ahead_.valid()) ahead_.wait();
    hold_.disk().leave(this);
}


Status ImageDrive::usable() {
    auto found = hold_.volume();
    if (!found) return found.error();
    return {};
}


void ImageDrive::turnEnded(const FileStamp& before, const FileStamp& after, bool known) {
    if (known && before == stamp_) stamp_ = after;
    // Once our turn ends, a change by another program within the clock's
    // step would leave the image's time as we saw it.
    if (!hold_.disk().held()) trusted_ = trusted_ && tree_ && olderThanClockStep(stamp_.mtime);
    prepared_ = false;
}


Result<ImageHold::Turn> ImageDrive::session(const Place& place, Mode mode, const std::vector<Place>& others) {
    auto t = hold_.turn(place, mode);
    if (!t) return t.error();
    struct stat st;
    if (::fstat(hold_.lockFd(), &st) != 0) return hostError(errno, "use disk image", hold_.image().string());
    const Stamp now = FileStamp::of(st);
    if (!(tree_ && trusted_ && now == stamp_)) {
        stamp_ = now;
        if (Status listed = list(place); !listed) return listed.error();
    }
    if (mode == Mode::Write && !prepared_) {
        prepared_ = true;
        if (Status vetted = vet(place, others); !vetted) {
            prepared_ = false;  // the next change asks again
            return vetted.error();
        }
        if (Status cleared = clearLeftovers(place, others); !cleared) return cleared.error();
    }
    return t;
}

Status ImageDrive::vet(const Place& place, const std::vector<Place>& others) {
    if (Status image = hold_.disk().vetImage(place); !image) return image;
    const FatVolume& v = hold_.found();
    if (hold_.disk().knownSound(v.offset)) return {};
    // What a copy cut short left is checked and mended before it is cleared (clearLeftovers).
    if (!endedCopies(place, others).empty()) return {};
    auto verdict = checkVolumeNow(place);
    if (!verdict) return place.error(verdict.error().code, verdict.error().reason + "; nothing was written");
    if (!verdict->sound) {
        const std::string which = hold_.partition() > 0 ? " (partition " + std::to_string(hold_.partition()) + ")" : "";
        return place.error(ErrorCode::IoError,
                           "the FAT file system of the disk image " + hold_.image().string() + which + " is damaged: " +
                               verdict->damage +
                               "; nothing was written. Let ScanDisk repair it in the virtual machine, or fsck.fat -a "
                               "(on the volume itself), then try again");
    }
    hold_.disk().markSound(v.offset);
    return {};
}

Result<VolumeVerdict> ImageDrive::checkVolumeNow(const Place&) {
    const FatVolume& v = hold_.found();
    // fsck.fat reads the boot sector, the FATs and the folders: a small part of the volume.
    const auto limit = hold_.limits().forBytes(v.size / 16);
    const std::string shown = hold_.image().string();
    // A bare volume is read where it lies; another from a copy of it when it
    // is small, else through a view of it alone (which reads only what
    // fsck.fat reads), or a copy when there can be none.
    constexpr std::uint64_t kCopiedAtMost = std::uint64_t(64) << 20;
    if (!hold_.viewed() && v.offset == 0) return checkVolume({}, hold_.lockFd(), limit, shown);
    if (ImageChecks* checks = hold_.disk().checks(); checks && v.size > kCopiedAtMost) {
        if (auto window = (*checks).window(v.offset, v.size)) {
            auto file = (*window)->file();
            if (file) return checkVolume(*file, -1, limit, shown);
        }
    }
    const int copy = copyOfVolume(hold_.image(), hold_.diskFd(), v);
    if (copy < 0)
        return Error{ErrorCode::IoError, "check disk image", shown,
                     std::string("its file system could not be checked: no copy of it could be made: ") + std::strerror(errno)};
    auto verdict = checkVolume({}, copy, hold_.limits().forBytes(v.size), shown);
    ::close(copy);
    return verdict;
}


Result<std::vector<ListedFolder>> ImageDrive::readFolders(const Place& place, int fd,
                                                          const std::vector<std::string>& folders) const {
    // Every entry of each folder with its attributes, D marking a folder; and
    // every file's size. mdir takes a path whose last name holds a pattern's
    // characters for that pattern unless it ends in a slash.
    std::vector<std::string> entries{"-X"}, sizes{"-a", "-f"};
    for (const std::string& folder : folders) {
        sizes.push_back(mtoolsLookup(folder == "/" ? folder : folder + "/"));
        entries.push_back(sizes.back() + "*");
    }
    const std::uint64_t bytes = hold_.found().size / 64;  // about what the folders take
    const std::vector<ToolStep> steps{ImageHold::step("mattrib", std::move(entries), "listing the image's folders", bytes),
                                      ImageHold::step("mdir", std::move(sizes), "listing the image's folders", bytes)};
    const std::vector<ToolRun> runs = hold_.runOn(fd, steps);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].ok() || (i == 0 && folders == std::vector<std::string>{"/"} && foundNothing(runs[i]))) continue;
        return place.error(ErrorCode::IoError,
                           "cannot read the disk image " + hold_.image().string() + ": " + Mtools::failure(steps[i], runs[i]));
    }
    ParsedListing parsed = parseListing(runs[0].out, runs[1].out);
    std::string problem = parsed.problem;
    if (parsed.folders) {
        // Each folder asked for, and no other, under the name it was asked by.
        std::vector<std::string> asked = folders, got;
        for (const ListedFolder& folder : *parsed.folders) got.push_back(folder.path);
        std::sort(asked.begin(), asked.end());
        std::sort(got.begin(), got.end());
        if (asked == got) return std::move(*parsed.folders);
        problem = "the folder listing does not name the folders asked for";
    }
    return place.error(ErrorCode::IoError, "cannot read the disk image " + hold_.image().string() + ": " + problem +
                                               " (a name on it may hold a line break)");
}

Status ImageDrive::listFolders(const Place& place, const std::vector<std::string>& folders) {
    auto read = readFolders(place, hold_.diskFd(), folders);
    if (!read) return read.error();
    for (const ListedFolder& folder : *read) tree_->fill(folder.path, folder.entries);
    return {};
}

Status ImageDrive::listed(const Place& place, const ImageTree::Node& folder) {
    if (folder.listed || !folder.attributes.folder) return {};
    return listFolders(place, {folder.path});
}

Status ImageDrive::list(const Place& place) {
    // The folders looked at before, shallowest first, so that each is found
    // in its folder read again before it.
    std::vector<std::string> before;
    if (tree_)
        tree_->forEach([&](const ImageTree::Node& node) {
            if (node.listed) before.push_back(node.path);
        });
    auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
    std::stable_sort(before.begin(), before.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) < depth(b); });
    tree_ = ImageTree();
    Status done = listFolders(place, {"/"});
    for (std::size_t i = 0; done && i < before.size();) {
        std::vector<std::string> level;
        const auto d = depth(before[i]);
        for (; i < before.size() && depth(before[i]) == d; ++i)
            if (const ImageTree::Node* node = tree_->find(before[i]); node && node->attributes.folder && !node->listed)
                level.push_back(node->path);
        if (!level.empty()) done = listFolders(place, level);
    }
    if (!done) {
        tree_.reset();
        return done;
    }
    trusted_ = true;
    return {};
}

void ImageDrive::reread(const Place& place) {
    if (list(place)) return;
    tree_ = ImageTree();  // an empty tree for the rest of the turn, read again at the next
    tree_->fill("/", {});
    trusted_ = false;
}

ImageDrive::Ahead ImageDrive::readAheadNow(bool forChanges, std::optional<Stamp> known) const {
    Ahead ahead;
    ahead.locked = hold_.lockAhead(forChanges);
    if (ahead.locked.refused) return ahead;
    const int disk = ahead.locked.diskFd;
    // The root, then the Windows folder when the root holds one: the screens
    // lie in those two.
    ahead.unchanged = known && *known == ahead.locked.stamp;
    auto root = ahead.unchanged ? Result<std::vector<ListedFolder>>(std::vector<ListedFolder>{})
                                : readFolders(Place{}, disk, {"/"});
    if (root && !root->empty()) {
        ahead.folders = std::move(root.value());
        const auto& entries = ahead.folders.front().entries;
        if (auto windows = std::find_if(entries.begin(), entries.end(), windowsFolder); windows != entries.end()) {
            if (auto more = readFolders(Place{}, disk, {windows->path})) ahead.folders.push_back(std::move(more->front()));
        }
    }
    ahead.trusted = forChanges || olderThanClockStep(ahead.locked.stamp.mtime);
    if (!forChanges) hold_.endAhead(ahead.locked);
    return ahead;
}

void ImageDrive::readAhead(bool forChanges) {
    // A run of changes takes its hold even when a listing is at hand; what is
    // read under the hold replaces it unless the image is as it has it.
    if ((tree_ && !forChanges) || ahead_.valid() || hold_.disk().held() || hold_.disk().inTurn() || !hold_.volume())
        return;
    if (!hold_.disk().claimReadAhead(this)) return;
    // A tree read in an earlier turn stays if the image is unchanged when the hold is taken.
    std::optional<Stamp> known;
    if (tree_ && trusted_) known = stamp_;
    ahead_ = std::async(std::launch::async, [this, forChanges, known] { return readAheadNow(forChanges, known); });
}

void ImageDrive::settle() { (void)settleAhead(); }

std::optional<Error> ImageDrive::settleAhead() {
    if (!ahead_.valid()) return std::nullopt;
    Ahead ahead = ahead_.get();
    hold_.disk().readAheadTaken(this);
    return useAhead(std::move(ahead));
}

Status ImageDrive::hold() {
    if (std::optional<Error> refused = settleAhead(); refused && !hold_.disk().held()) return *refused;
    hold_.disk().settleAll();
    // Held already for another drive on the image, the image is this one's too; its own volume is looked at below.
    if (!hold_.disk().held()) {
        if (hold_.disk().inTurn())
            return Error{ErrorCode::IoError, "use disk image", hold_.image().string(), "it is in use by this program"};
        if (auto found = hold_.volume(); !found) return found.error();
        std::optional<Stamp> known;
        if (tree_ && trusted_) known = stamp_;
        if (std::optional<Error> refused = useAhead(readAheadNow(true, known))) return *refused;
    }
    // What a run cut short left in the root and the Windows folder (a new
    // copy whole under its temporary name) is completed first, so that the
    // run of changes reads the screens as they are; and a damaged disk is
    // refused before anything is written.
    Place root;
    root.base = "/";
    root.operation = "use";
    root.text = hold_.image().string();
    if (auto prepared = session(root, Mode::Write); !prepared) return prepared.error();
    return {};
}

void ImageDrive::release() {
    (void)settleAhead();  // a hold read ahead is let go of like one taken here
    hold_.disk().release();
}

std::optional<Error> ImageDrive::useAhead(Ahead ahead) {
    const Stamp stamp = ahead.locked.stamp;
    // An operation's own turn says why it was refused, unless it holds.
    if (std::optional<Error> refused = hold_.keepAhead(std::move(ahead.locked))) return refused;
    if (ahead.unchanged) {
        trusted_ = ahead.trusted;
        return std::nullopt;
    }
    if (ahead.folders.empty()) return std::nullopt;
    tree_ = ImageTree();
    for (const ListedFolder& folder : ahead.folders) tree_->fill(folder.path, folder.entries);
    stamp_ = stamp;
    trusted_ = ahead.trusted;
    return std::nullopt;
}

std::vector<std::string> ImageDrive::takeNotices() {
    std::vector<std::string> notices = std::exchange(notices_, {});
    for (std::string& notice : hold_.disk().takeNotices()) notices.push_back(std::move(notice));
    return notices;
}

void ImageDrive::noteOwnChange() {
    struct stat st;
    if (::fstat(hold_.lockFd(), &st) == 0) stamp_ = FileStamp::of(st);
}

Status ImageDrive::flushCopies(const Place& place) {
    if (::fsync(hold_.diskFd()) != 0)
        return place.error(ErrorCode::IoError, "the disk image " + hold_.image().string() +
                                                   " could not be flushed, so the old file was left as it was: " +
                                                   std::strerror(errno));
    return {};
}

Result<stdfs::path> ImageDrive::resolveIn(const Place& place, bool lastMayBeMissing) {
    const ImageTree::Node* node = &tree_->root();
    for (std::size_t i = 0; i < place.parts.size(); ++i) {
        if (!node->attributes.folder) return missingError(place);
        if (Status read = listed(place, *node); !read) return read.error();
        const ImageTree::Node* next = tree_->child(*node, place.parts[i]);
        if (!next) {
            if (i + 1 == place.parts.size() && lastMayBeMissing) return stdfs::path(childPath(node->path, place.parts[i]));
            return missingError(place);
        }
        node = next;
    }
    return stdfs::path(node->path);
}

Result<Found> ImageDrive::stat(const Place& place, bool lastMayBeMissing) {
    auto s = session(place, Mode::Read);
    if (!s) return s.error();
    auto path = resolveIn(place, lastMayBeMissing);
    if (!path) return path.error();
    const ImageTree::Node* node = tree_->find(path->string());
    if (!node) return Found{std::move(*path), std::nullopt, 0};
    return Found{std::move(*path), node->attributes, node->size};
}

Result<const ImageTree::Node*> ImageDrive::existing(const Place& place) {
    auto path = resolveIn(place, false);
    if (!path) return path.error();
    return tree_->find(path->string());
}

Result<const ImageTree::Node*> ImageDrive::existingFolder(const Place& place) {
    auto node = existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missingError(place);
    if (Status read = listed(place, **node); !read) return read.error();
    return node;
}

Status ImageDrive::list(const Place& folder, std::string_view pat, std::optional<Filter> filter,
                        const std::function<bool(const FolderEntry&)>& visit) {
    auto s = session(folder, Mode::Read);
    if (!s) return s.error();
    auto node = existingFolder(folder);
    if (!node) return node.error();
    const bool wild = hasWildcards(pat);
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = tree_->node(key);
        if (!(wild ? matchesPattern(pat, entry.name) : sameName(pat, entry.name))) continue;
        const Attributes& a = entry.attributes;
        if (filter && !passesFilter(*filter, a.folder, a.hidden, a.system)) continue;
        if (!visit(FolderEntry{entry.name, a.folder})) break;
    }
    return {};
}

Status ImageDrive::setAttributes(const Place& place, const Attributes& wanted) {
    auto same = [&](const Attributes& have) {
        return have.readOnly == wanted.readOnly && have.hidden == wanted.hidden && have.system == wanted.system &&
               have.archive == wanted.archive;
    };
    {
        // Most often nothing is to change (a screen already plain): a read finds that out.
        auto have = stat(place, false);
        if (!have) return have.error();
        if (same(*have->attributes)) return {};
    }
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    auto node = existing(place);
    if (!node) return node.error();
    if (same((*node)->attributes)) return {};
    const std::string path = (*node)->path;
    auto flag = [](bool on, char letter) { return std::string{on ? '+' : '-', letter}; };
    const ToolStep change = ImageHold::step("mattrib",
                                 {flag(wanted.readOnly, 'r'), flag(wanted.hidden, 'h'), flag(wanted.system, 's'),
                                  flag(wanted.archive, 'a'), mtoolsLookup(path)},
                                 "setting attributes");
    ToolRun done = hold_.run(change);
    if (!done.ok()) {
        reread(place);
        return toolError(place, change, done);
    }
    tree_->setAttributes(path, wanted);
    noteOwnChange();
    return {};
}

Result<std::string> ImageDrive::readNode(const Place& place, const ImageTree::Node& node) {
    if (node.attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (node.size > kMaxReadBytes) return place.error(ErrorCode::TooLarge, tooLargeToRead());
    const ToolStep read = ImageHold::step("mtype", {mtoolsLookup(node.path)}, "reading a file", node.size);
    ToolRun done = hold_.run(read);
    if (!done.ok()) return toolError(place, read, done);
    // mtools hands back what it could read of a file whose clusters are
    // missing without a word; its folder entry says how long it is.
    if (done.out.size() != node.size)
        return place.error(ErrorCode::IoError, "the disk image " + hold_.image().string() + " gave " +
                                                   std::to_string(done.out.size()) + " bytes of it where its folder "
                                                   "entry says " + std::to_string(node.size) +
                                                   " (is the image damaged? fsck.fat can check it)");
    return std::move(done.out);
}

Status ImageDrive::erase(const Place& place, const char* program, std::string path) {
    const ToolStep gone = ImageHold::step(program, {mtoolsLookup(path)}, "removing an entry");
    ToolRun done = hold_.run(gone);
    if (!done.ok()) {
        reread(place);
        return toolError(place, gone, done);
    }
    tree_->erase(path);
    noteOwnChange();
    return {};
}

Status ImageDrive::remove(const Place& place) {
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    auto node = existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return erase(place, "mdel", (*node)->path);
    if (Status read = listed(place, **node); !read) return read;
    if (!(*node)->children.empty()) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
    return erase(place, "mrd", (*node)->path);
}

Status ImageDrive::makeFolder(const Place& place) {
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    auto path = resolveIn(place, true);
    if (!path) return path.error();
    if (tree_->find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    const ToolStep made = ImageHold::step("mmd", {mtoolsNew(path->string())}, "making a folder");
    ToolRun done = hold_.run(made);
    if (!done.ok()) {
        reread(place);
        return toolError(place, made, done);
    }
    tree_->put(path->string(), Attributes{true, false, false, false, false});
    noteOwnChange();
    return {};
}

Status ImageDrive::rename(const Place& from, const Place& to) {
    auto s = session(from, Mode::Write);
    if (!s) return s.error();
    auto node = existing(from);
    if (!node) return node.error();
    const std::string source = (*node)->path;
    auto target = resolveIn(to, true);
    if (!target) return target.error();
    if (tree_->find(target->string())) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    const ToolStep moved = ImageHold::step("mmove", {mtoolsLookup(source), mtoolsNew(target->string())}, "renaming an entry");
    const ToolRun done = hold_.run(moved);
    noteOwnChange();
    reread(from);  // a moved folder takes its whole tree along
    if (!done.ok()) return toolError(from, moved, done);
    return {};
}

Status ImageDrive::createNow(const Place& place, const Source& source) {
    auto path = resolveIn(place, true);
    if (!path) return path.error();
    if (tree_->find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    return replaceNow(place, source, false);
}

}  // namespace vistrel::fs
