#include "platform/fs/image/ImageDrive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/ImageUse.h"
#include "platform/fs/image/Mtools.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {

namespace stdfs = std::filesystem;

ImageDrive::ImageDrive(stdfs::path image, int partition) : image_(std::move(image)), partition_(partition) {}

Result<FatVolume> ImageDrive::volume(const Place&) const {
    if (!volume_) volume_ = findFatVolume(image_, partition_);
    return *volume_;
}

Status ImageDrive::usable() const {
    auto found = volume(Place{});
    if (!found) return found.error();
    return {};
}

std::vector<std::string> ImageDrive::command(const char* program, std::vector<std::string> rest) const {
    std::vector<std::string> args{program, "-i", image_.string() + "@@" + std::to_string(volume_->value().offset)};
    args.insert(args.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return args;
}

ImageDrive::Stamp ImageDrive::stampOf(const struct stat& st) {
    return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

ToolRun ImageDrive::readListing() const {
    // Every entry with its attributes, D marking a folder, in one run.
    return runTool(command("mattrib", {"-X", "-/", "::/"}));
}

void ImageDrive::readAhead() const {
    if (tree_ || listingAhead_.valid() || !volume(Place{})) return;
    struct stat st;
    if (::stat(image_.c_str(), &st) != 0) return;  // the first look-up reports why
    listingAhead_ = std::async(std::launch::async, [this, stamp = stampOf(st)] {
        Listing ahead{stamp, readListing(), std::nullopt};
        // The users too, for a first write soon after.
        const auto looked = std::chrono::steady_clock::now();
        if (!imageInUse(image_)) ahead.foundFree = looked;
        return ahead;
    });
}

void ImageDrive::takeAhead(const Stamp& now) const {
    if (!listingAhead_.valid()) return;
    const Listing ahead = listingAhead_.get();
    // The listing is taken only if the image is as it was when it started.
    if (!tree_ && ahead.run.ok() && ahead.stamp == now) {
        tree_ = ImageTree::parse(ahead.run.out);
        stamp_ = now;
    }
    if (ahead.foundFree && (!foundFree_ || *foundFree_ < *ahead.foundFree)) foundFree_ = ahead.foundFree;
}

Result<const ImageTree*> ImageDrive::tree(const Place& place) const {
    auto found = volume(place);
    if (!found) return found.error();
    struct stat st;
    if (::stat(image_.c_str(), &st) != 0) return hostError(errno, "use disk image", image_.string());
    const Stamp now = stampOf(st);
    takeAhead(now);
    if (tree_ && now == stamp_) return &*tree_;
    const ToolRun run = readListing();
    if (!run.ok())
        return place.error(ErrorCode::IoError, "cannot read the disk image " + image_.string() + ": " + run.reason());
    tree_ = ImageTree::parse(run.out);
    stamp_ = now;
    return &*tree_;
}

void ImageDrive::noteOwnChange() const {
    struct stat st;
    if (::stat(image_.c_str(), &st) == 0) stamp_ = stampOf(st);
}

Status ImageDrive::writable(const Place& place) const {
    // A change is a few writes in a row (a set is three screens, each copied
    // and renamed): the user's processes are looked through once for them,
    // the locks before each.
    const auto now = std::chrono::steady_clock::now();
    const bool lookForWriters = !foundFree_ || now - *foundFree_ >= kWritersLookedAtFor;
    if (auto holder = imageInUse(image_, lookForWriters)) {
        foundFree_.reset();
        return place.error(ErrorCode::AccessDenied,
                           "the disk image " + image_.string() + " is in use: " + *holder + "; nothing was written");
    }
    if (lookForWriters) foundFree_ = now;
    return {};
}

Result<stdfs::path> ImageDrive::resolve(const Place& place, bool lastMayBeMissing) const {
    auto t = tree(place);
    if (!t) return t.error();
    const ImageTree::Node* node = &(*t)->root();
    for (std::size_t i = 0; i < place.parts.size(); ++i) {
        if (!node->attributes.folder) return missingError(place);
        const ImageTree::Node* next = (*t)->child(*node, place.parts[i]);
        if (!next) {
            if (i + 1 == place.parts.size() && lastMayBeMissing) return stdfs::path(childPath(node->path, place.parts[i]));
            return missingError(place);
        }
        node = next;
    }
    return stdfs::path(node->path);
}

Result<const ImageTree::Node*> ImageDrive::existing(const Place& place) const {
    auto path = resolve(place, false);
    if (!path) return path.error();
    return tree_->find(path->string());
}

Result<stdfs::path> ImageDrive::hostPath(const Place& place) const {
    return place.error(ErrorCode::NotMapped, "it lies inside the disk image " + image_.string() + ", not in a host folder");
}

std::vector<std::string> ImageDrive::matches(const Place& folder, std::string_view pat, Filter filter, std::size_t limit,
                                             bool dotEntries) const {
    std::vector<std::string> names;
    auto node = existing(folder);
    if (!node || !(*node)->attributes.folder) return names;
    if (filter == Filter::Folders && dotEntries) {
        for (const char* dot : {".", ".."})
            if (names.size() < limit && matchesPattern(pat, dot)) names.emplace_back(dot);
    }
    const bool wild = hasWildcards(pat);
    for (const std::string& key : (*node)->children) {
        if (names.size() >= limit) break;
        const ImageTree::Node& entry = tree_->node(key);
        if (!(wild ? matchesPattern(pat, entry.name) : sameName(pat, entry.name))) continue;
        const Attributes& a = entry.attributes;
        if (passesFilter(filter, a.folder, a.hidden, a.system)) names.push_back(entry.name);
    }
    return names;
}

Result<std::vector<FolderEntry>> ImageDrive::listFolder(const Place& folder, Filter filter) const {
    auto node = existing(folder);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missingError(folder);
    std::vector<FolderEntry> entries;
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = tree_->node(key);
        const Attributes& a = entry.attributes;
        if (passesFilter(filter, a.folder, a.hidden, a.system)) entries.push_back({entry.name, a.folder});
    }
    return entries;
}

Result<SubFolders> ImageDrive::listSubFolders(const Place& folder, std::string_view marker) const {
    auto node = existing(folder);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missingError(folder);
    SubFolders result;
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = tree_->node(key);
        const Attributes& a = entry.attributes;
        if (a.hidden || a.system) continue;
        if (a.folder) result.names.push_back(entry.name);
        else if (!marker.empty() && sameName(entry.name, marker)) result.holdsMarker = true;
    }
    return result;
}

Result<Attributes> ImageDrive::attributes(const Place& place) const {
    auto node = existing(place);
    if (!node) return node.error();
    return (*node)->attributes;
}

Status ImageDrive::setAttributes(const Place& place, const Attributes& wanted) {
    auto node = existing(place);
    if (!node) return node.error();
    const Attributes have = (*node)->attributes;
    if (have.readOnly == wanted.readOnly && have.hidden == wanted.hidden && have.system == wanted.system &&
        have.archive == wanted.archive)
        return {};
    if (Status free = writable(place); !free) return free;
    const std::string path = (*node)->path;
    auto flag = [](bool on, char letter) { return std::string{on ? '+' : '-', letter}; };
    ToolRun run = runTool(command("mattrib", {flag(wanted.readOnly, 'r'), flag(wanted.hidden, 'h'),
                                              flag(wanted.system, 's'), flag(wanted.archive, 'a'), mtoolsLookup(path)}));
    if (!run.ok()) return toolError(place, run);
    tree_->setAttributes(path, wanted);
    noteOwnChange();
    return {};
}

Result<std::string> ImageDrive::readFile(const Place& place) const {
    auto node = existing(place);
    if (!node) return node.error();
    if ((*node)->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    ToolRun run = runTool(command("mtype", {mtoolsLookup((*node)->path)}));
    if (!run.ok()) return toolError(place, run);
    return std::move(run.out);
}

Result<Source> ImageDrive::source(const Place& place) const {
    auto bytes = readFile(place);
    if (!bytes) return bytes.error();
    return Source{{}, std::move(bytes.value()), true, place.text};
}

Status ImageDrive::erase(const Place& place, const char* program, std::string path) {
    if (Status free = writable(place); !free) return free;
    ToolRun run = runTool(command(program, {mtoolsLookup(path)}));
    if (!run.ok()) return toolError(place, run);
    tree_->erase(path);
    noteOwnChange();
    return {};
}

Status ImageDrive::remove(const Place& place) {
    auto node = existing(place);
    if (!node) return node.error();
    if ((*node)->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if ((*node)->attributes.readOnly) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    return erase(place, "mdel", (*node)->path);
}

Status ImageDrive::removeFiles(const Place& folder, std::string_view pat, const std::string& folderText) {
    auto node = existing(folder);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missingError(folder);
    std::vector<std::string> paths;
    const bool wild = hasWildcards(pat);
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = tree_->node(key);
        if (!entry.attributes.folder && (wild ? matchesPattern(pat, entry.name) : sameName(pat, entry.name)))
            paths.push_back(entry.path);
    }
    if (paths.empty()) return {};
    if (Status free = writable(folder); !free) return free;
    std::vector<std::string> args;
    for (const std::string& path : paths) args.push_back(mtoolsLookup(path));
    ToolRun run = runTool(command("mdel", args));
    tree_.reset();  // which of them went is read again
    if (!run.ok()) {
        Place first = folder;
        first.text = folderText + paths.front().substr(paths.front().find_last_of('/') + 1);
        return toolError(first, run);
    }
    return {};
}

Status ImageDrive::makeFolder(const Place& place) {
    auto path = resolve(place, true);
    if (!path) return path.error();
    if (tree_->find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    if (Status free = writable(place); !free) return free;
    ToolRun run = runTool(command("mmd", {mtoolsNew(path->string())}));
    if (!run.ok()) return toolError(place, run);
    tree_->put(path->string(), Attributes{true, false, false, false, false});
    noteOwnChange();
    return {};
}

Status ImageDrive::removeFolder(const Place& place) {
    auto node = existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return place.error(ErrorCode::NotFound, std::strerror(ENOTDIR));
    if (!(*node)->children.empty()) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
    return erase(place, "mrd", (*node)->path);
}

Status ImageDrive::rename(const Place& from, const Place& to) {
    auto node = existing(from);
    if (!node) return node.error();
    const std::string source = (*node)->path;
    auto target = resolve(to, true);
    if (!target) return target.error();
    if (tree_->find(target->string())) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    if (Status free = writable(from); !free) return free;
    ToolRun run = runTool(command("mmove", {mtoolsLookup(source), mtoolsNew(target->string())}));
    tree_.reset();  // a moved folder takes its whole tree along: read it again
    if (!run.ok()) return toolError(from, run);
    return {};
}

Status ImageDrive::createFile(const Place& place, const std::string& content) {
    auto path = resolve(place, true);
    if (!path) return path.error();
    if (tree_->find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    return replace(place, Source{{}, content, true, place.text}, false);
}

// mtools has written every change to the image file when it ended.
Status ImageDrive::flush(const Place&) { return {}; }

Status ImageDrive::enter(const Place& place) {
    return place.error(ErrorCode::AccessDenied,
                       "a folder inside the disk image " + image_.string() + " cannot be the current directory");
}

}  // namespace vistrel::fs
