#include "platform/fs/image/FolderCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/WinPath.h"
#include "platform/fs/image/ImageArgs.h"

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

Status FolderCache::refresh(const Place& place) {
    struct stat st;
    if (::fstat(hold_.lockFd(), &st) != 0) return hostError(errno, "use disk image", hold_.image().string());
    const FileStamp now = FileStamp::of(st);
    if (tree_ && trusted_ && now == stamp_) return {};
    stamp_ = now;
    return readAgain(place);
}

Status FolderCache::readAgain(const Place& place) {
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

void FolderCache::reread(const Place& place) {
    if (readAgain(place)) return;
    tree_ = ImageTree();  // an empty tree for the rest of the turn, read again at the next
    tree_->fill("/", {});
    trusted_ = false;
}

void FolderCache::noteOwnChange() {
    struct stat st;
    if (::fstat(hold_.lockFd(), &st) == 0) stamp_ = FileStamp::of(st);
}

void FolderCache::turnEnded(const FileStamp& before, const FileStamp& after, bool known, bool held) {
    if (known && before == stamp_) stamp_ = after;
    // Once our turn ends, a change by another program within the clock's
    // step would leave the image's time as we saw it.
    if (!held) trusted_ = trusted_ && tree_ && olderThanClockStep(stamp_.mtime);
}

Result<stdfs::path> FolderCache::resolve(const Place& place, bool lastMayBeMissing) {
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

Result<const ImageTree::Node*> FolderCache::existing(const Place& place) {
    auto path = resolve(place, false);
    if (!path) return path.error();
    return tree_->find(path->string());
}

Result<const ImageTree::Node*> FolderCache::existingFolder(const Place& place) {
    auto node = existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missingError(place);
    if (Status read = listed(place, **node); !read) return read.error();
    return node;
}

Status FolderCache::listed(const Place& place, const ImageTree::Node& folder) {
    if (folder.listed || !folder.attributes.folder) return {};
    return listFolders(place, {folder.path});
}

Status FolderCache::listFolders(const Place& place, const std::vector<std::string>& folders) {
    auto read = readFolders(place, hold_.diskFd(), folders);
    if (!read) return read.error();
    for (const ListedFolder& folder : *read) tree_->fill(folder.path, folder.entries);
    return {};
}

Result<std::vector<ListedFolder>> FolderCache::readFolders(const Place& place, int fd,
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
    const std::vector<ToolStep> steps{ToolStep{"mattrib", std::move(entries), "listing the image's folders", bytes},
                                      ToolStep{"mdir", std::move(sizes), "listing the image's folders", bytes}};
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

FolderCache::Ahead FolderCache::readAhead(int fd, const FileStamp& stamp, std::optional<FileStamp> known,
                                          bool forChanges) const {
    Ahead ahead;
    ahead.unchanged = known && *known == stamp;
    if (ahead.unchanged) {
        ahead.trusted = forChanges || olderThanClockStep(stamp.mtime);
        return ahead;
    }
    // The root and the Windows folder in one listing: mtools finds the
    // folder in any case of its name, and names it as it was asked, so its
    // entries take the name the root stores it under. A disk without one
    // is listed again, the root alone.
    if (auto both = readFolders(Place{}, fd, {"/", "/WINDOWS"})) {
        std::vector<ListedFolder> folders = std::move(both.value());
        const auto root = std::find_if(folders.begin(), folders.end(), [](const ListedFolder& f) { return f.path == "/"; });
        const auto inside = std::find_if(folders.begin(), folders.end(), [](const ListedFolder& f) { return f.path != "/"; });
        const auto windows = std::find_if(root->entries.begin(), root->entries.end(), windowsFolder);
        if (windows != root->entries.end()) {
            inside->path = windows->path;
            for (ListedEntry& entry : inside->entries) entry.path = windows->path + entry.path.substr(8);  // "/WINDOWS"
            if (root != folders.begin()) std::iter_swap(root, folders.begin());
            ahead.folders = std::move(folders);
        }
    }
    if (ahead.folders.empty())
        if (auto root = readFolders(Place{}, fd, {"/"})) ahead.folders = std::move(root.value());
    ahead.trusted = forChanges || olderThanClockStep(stamp.mtime);
    return ahead;
}

void FolderCache::take(Ahead ahead, const FileStamp& stamp) {
    if (ahead.unchanged) {
        trusted_ = ahead.trusted;
        return;
    }
    if (ahead.folders.empty()) return;
    tree_ = ImageTree();
    for (const ListedFolder& folder : ahead.folders) tree_->fill(folder.path, folder.entries);
    stamp_ = stamp;
    trusted_ = ahead.trusted;
}

std::optional<FileStamp> FolderCache::known() const {
    if (tree_ && trusted_) return stamp_;
    return std::nullopt;
}

}  // namespace vistrel::fs
