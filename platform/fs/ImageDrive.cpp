/*
 * Serves the files of a FAT disk image by running the mtools programs on it, with the image's
 * contents kept in memory as a tree. Look-ups use that tree, which is read again once the image
 * file no longer matches the stamp kept with it. A change is looked up, waits for the test that
 * the image is not in use, runs its tool, and is then repeated in the tree, or the tree is
 * dropped. New contents go in under a temporary name first, so that a copy cut short can be
 * finished or cleared by a later one.
 */
#include "platform/fs/ImageDrive.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/ImageUse.h"
#include "platform/fs/Mtools.h"
#include "platform/fs/Pattern.h"
#include "platform/fs/WinPath.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// mtools reads the names it is given to find ('[', ']', '*', '?') as patterns
// and takes a backslash as an escape; a name it makes is taken as written.
std::string pattern(std::string_view path) {
    // "::" stands for the image given with -i. "/a[1].txt" becomes "::/a\[1\].txt".
    std::string out = "::";
    for (char c : path) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}
// A name mtools makes: its folders are looked up as above, the last name is
// taken as written.
std::string literal(std::string_view path) {
    // Expects a path with a slash in it. "/s[1]/a[1].txt" becomes "::/s\[1\]/a[1].txt": the folder
    // is escaped, the new name is not.
    const std::size_t slash = path.find_last_of('/');
    return pattern(path.substr(0, slash)) + "/" + std::string(path.substr(slash + 1));
}

// A full image is told from other failures only by the words in the tool's own message; any other
// reason counts as IoError.
Error toolError(const Place& place, const ToolRun& run) {
    const std::string reason = run.reason();
    const bool full = reason.find("Disk full") != std::string::npos || reason.find("No free") != std::string::npos;
    return place.error(full ? ErrorCode::NoSpace : ErrorCode::IoError, reason);
}

Error missing(const Place& place) { return place.error(ErrorCode::NotFound, std::strerror(ENOENT)); }

// A copy's unfinished file: the target's name, the size it will have, and
// ".tmp", so a later copy can tell a whole one from a torn one.
constexpr std::string_view kTempMark = ".vistrel-";

// "A.SAV" with 5120 bytes gives "A.SAV.vistrel-5120.tmp". parseTemporary() reads this form back,
// so the two must change together.
std::string temporaryName(const std::string& target, std::uint64_t size) {
    return target + std::string(kTempMark) + std::to_string(size) + ".tmp";
}

// The target and size of a temporary name; nullopt for any other name.
std::optional<std::pair<std::string, std::uint64_t>> parseTemporary(std::string_view name) {
    if (!name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    // The last mark is taken, since a target's name may hold the mark itself. A mark at the very
    // start would leave an empty target.
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view digits = name.substr(mark + kTempMark.size());
    // At most 12 digits, so that stoull below can neither overflow nor throw, whatever name is
    // found in the image.
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::pair{std::string(name.substr(0, mark)), std::stoull(std::string(digits))};
}

}  // namespace

// Content in memory handed to mcopy as a file of ours it can open by path.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) {
        fd_ = ::memfd_create("vistrel-copy", 0);
        if (fd_ < 0) return;
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A write may take only part of the bytes, so the loop goes on from what is done; one
            // broken off by a signal is tried again.
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A file written in part is closed and forgotten, so ok() answers false and torn
            // content is not handed on.
            if (n <= 0) {
                ::close(std::exchange(fd_, -1));
                return;
            }
            done += std::size_t(n);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    // The path names our process by its number because another process opens it; "/proc/self"
    // would mean the tool. It holds only while this object lives, so the object must outlast the
    // tool's run.
    std::string path() const { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

ImageDrive::ImageDrive(stdfs::path image, int partition) : image_(std::move(image)), partition_(partition) {}

Result<FatVolume> ImageDrive::volume(const Place&) const {
    // Looked for once: a failure is kept like a success, and later calls get the same answer.
    if (!volume_) volume_ = findFatVolume(image_, partition_);
    return *volume_;
}

Status ImageDrive::usable() const {
    auto found = volume(Place{});
    if (!found) return found.error();
    return {};
}

// Needs a volume() call that succeeded, as the offset comes from there. mtools takes "@@" and a
// number as the byte where the file system begins: with offset 1048576, "disk.img" is passed as
// "disk.img@@1048576".
std::vector<std::string> ImageDrive::command(const char* program, std::vector<std::string> rest) const {
    std::vector<std::string> args{program, "-i", image_.string() + "@@" + std::to_string(volume_->value().offset)};
    args.insert(args.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return args;
}

// Device and inode show an image replaced by another file, size and time one written to in place.
ImageDrive::Stamp ImageDrive::stampOf(const struct stat& st) { return Stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

std::vector<ToolRun> ImageDrive::readListing() const {
    // Both listings only read, so they run side by side.
    return runTools({command("mdir", {"-/", "-a", "-b", "::/"}), command("mattrib", {"-/", "::/"})});
}

// Starts the listing on another thread so that the first tree() finds it under way. volume() is
// called here, before the thread starts, because command() on that thread reads what it stored.
void ImageDrive::readAhead() const {
    if (tree_ || listingAhead_.valid() || !volume(Place{})) return;
    struct stat st;
    if (::stat(image_.c_str(), &st) != 0) return;  // the first look-up reports why
    // The stamp is taken before the tools start, so a change made while they run leaves it
    // different from the one tree() takes later.
    listingAhead_ = std::async(std::launch::async,
                               [this, stamp = stampOf(st)] { return Listing{stamp, readListing()}; });
}

// Gives the tree for the image as it is now. The pointer, and nodes reached through it, hold only
// until the tree is read again or dropped.
Result<const ImageTree*> ImageDrive::tree(const Place& place) const {
    auto found = volume(place);
    if (!found) return found.error();
    struct stat st;
    if (::stat(image_.c_str(), &st) != 0) return hostError(errno, "use disk image", image_.string());
    const Stamp now = stampOf(st);
    if (listingAhead_.valid()) {
        // Taken only if the image is as it was when the listing started.
        Listing ahead = listingAhead_.get();
        const bool read = std::all_of(ahead.runs.begin(), ahead.runs.end(), [](const ToolRun& r) { return r.ok(); });
        if (!tree_ && read && ahead.stamp == now) {
            tree_ = ImageTree::parse(ahead.runs[0].out, ahead.runs[1].out);
            stamp_ = now;
        }
    }
    // The usual case: one stat and no tool run while the image stays as it was.
    if (tree_ && now == stamp_) return &*tree_;
    const std::vector<ToolRun> runs = readListing();
    for (const ToolRun& run : runs)
        if (!run.ok())
            return place.error(ErrorCode::IoError, "cannot read the disk image " + image_.string() + ": " + run.reason());
    tree_ = ImageTree::parse(runs[0].out, runs[1].out);
    // The stamp from before the listing is kept, not a later one: a change made meanwhile then
    // shows at the next call.
    stamp_ = now;
    return &*tree_;
}

// Moves the stamp past a change of our own, so that the next look-up does not read the whole image
// again. The tree must already show that change, or it would stay wrong unnoticed.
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
        // Forgotten, so that the next attempt looks through the processes again and not just at
        // the locks.
        foundFree_.reset();
        return place.error(ErrorCode::AccessDenied,
                           "the disk image " + image_.string() + " is in use: " + *holder + "; nothing was written");
    }
    // Set only after a real look. If the calls in between moved it too, a steady run of writes
    // would put off the next look without end.
    if (lookForWriters) foundFree_ = now;
    return {};
}

// Walks the tree one part at a time and gives the path in the image's own spelling. With
// lastMayBeMissing, a last part that is not there keeps the caller's spelling; a missing folder
// before it is still NotFound. A place without parts is the root.
Result<stdfs::path> ImageDrive::resolve(const Place& place, bool lastMayBeMissing) const {
    auto t = tree(place);
    if (!t) return t.error();
    const ImageTree::Node* node = &(*t)->root();
    for (std::size_t i = 0; i < place.parts.size(); ++i) {
        // Nothing lies below a file, so "a.txt/b" is reported as not found.
        if (!node->attributes.folder) return missing(place);
        const ImageTree::Node* next = (*t)->child(*node, place.parts[i]);
        if (!next) {
            if (i + 1 == place.parts.size() && lastMayBeMissing) return stdfs::path(childPath(node->path, place.parts[i]));
            return missing(place);
        }
        node = next;
    }
    return stdfs::path(node->path);
}

// resolve() has just made sure of a current tree_, which is why tree_ can be used here unchecked.
// The node belongs to that tree: copy what is needed from it before changing the tree.
Result<const ImageTree::Node*> ImageDrive::existing(const Place& place) const {
    auto path = resolve(place, false);
    if (!path) return path.error();
    return tree_->find(path->string());
}

Result<stdfs::path> ImageDrive::hostPath(const Place& place) const {
    return place.error(ErrorCode::NotMapped, "it lies inside the disk image " + image_.string() + ", not in a host folder");
}

// A folder that cannot be found or read gives an empty list, not an error; listFolder() is the one
// that reports it. The dot entries come first and count towards the limit.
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
        // Without wildcards the whole name is compared by sameName(); the pattern matcher is left
        // out.
        if (!(wild ? matchesPattern(pat, entry.name) : sameName(pat, entry.name))) continue;
        const Attributes& a = entry.attributes;
        if (passesFilter(filter, a.folder, a.hidden, a.system)) names.push_back(entry.name);
    }
    return names;
}

Result<std::vector<FolderEntry>> ImageDrive::listFolder(const Place& folder, Filter filter) const {
    auto node = existing(folder);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missing(folder);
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
    if (!(*node)->attributes.folder) return missing(folder);
    SubFolders result;
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = tree_->node(key);
        const Attributes& a = entry.attributes;
        // Hidden and system entries are passed over before either test, so a hidden marker file
        // does not count. A folder with the marker's name goes into the names and is no marker.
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

// When the four flags are already as wanted it succeeds before writable() is asked, so even an
// image in use gives no error then.
Status ImageDrive::setAttributes(const Place& place, const Attributes& wanted) {
    auto node = existing(place);
    if (!node) return node.error();
    const Attributes have = (*node)->attributes;
    if (have.readOnly == wanted.readOnly && have.hidden == wanted.hidden && have.system == wanted.system &&
        have.archive == wanted.archive)
        return {};
    if (Status free = writable(place); !free) return free;
    // A copy, as the node belongs to the tree that is changed below.
    const std::string path = (*node)->path;
    // All four flags are spelled out, so the result does not depend on what was set before:
    // read-only and archive alone give "+r -h -s +a".
    auto flag = [](bool on, char letter) { return std::string{on ? '+' : '-', letter}; };
    ToolRun run = runTool(command("mattrib", {flag(wanted.readOnly, 'r'), flag(wanted.hidden, 'h'),
                                              flag(wanted.system, 's'), flag(wanted.archive, 'a'), pattern(path)}));
    if (!run.ok()) return toolError(place, run);
    tree_->setAttributes(path, wanted);
    noteOwnChange();
    return {};
}

// The whole content is what mtype writes to its output, held in memory at once.
Result<std::string> ImageDrive::readFile(const Place& place) const {
    auto node = existing(place);
    if (!node) return node.error();
    if ((*node)->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    ToolRun run = runTool(command("mtype", {pattern((*node)->path)}));
    if (!run.ok()) return toolError(place, run);
    return std::move(run.out);
}

// A file in the image has no host path to copy from, so its bytes are read now and travel in the
// Source.
Result<Source> ImageDrive::source(const Place& place) const {
    auto bytes = readFile(place);
    if (!bytes) return bytes.error();
    return Source{{}, std::move(bytes.value()), true, place.text};
}

// Clears what interrupted copies left in the folder. If the target exists, the old file was never
// taken away and the temporary one is dropped. If the target is gone, the temporary one may be the
// only copy left: "A.SAV.vistrel-5120.tmp" becomes "A.SAV" if it reads as 5120 bytes, and is
// deleted if it reads as 4096.
Status ImageDrive::recover(const Place& place, const ImageTree::Node& folder) {
    std::vector<std::string> torn;
    // Runs over a copy of the keys, because entries are erased and added in the loop.
    for (const std::string& key : std::vector<std::string>(folder.children)) {
        const ImageTree::Node& entry = tree_->node(key);
        auto temp = parseTemporary(entry.name);
        if (!temp || entry.attributes.folder) continue;
        if (!tree_->child(folder, temp->first)) {
            // The old file went and the new one did not take its name yet:
            // a whole new one takes it now.
            ToolRun read = runTool(command("mtype", {pattern(entry.path)}));
            const std::string target = childPath(folder.path, temp->first);
            // Unreadable is not the same as torn: the file is left alone and the copy that asked
            // stops here.
            if (!read.ok()) return toolError(place, read);
            if (read.out.size() == temp->second) {
                ToolRun moved = runTool(command("mmove", {"-o", pattern(entry.path), literal(target)}));
                if (!moved.ok()) return toolError(place, moved);
                tree_->erase(entry.path);
                tree_->put(target, Attributes{false, false, false, false, true});
                continue;
            }
        }
        torn.push_back(entry.path);
    }
    if (torn.empty()) return {};
    std::vector<std::string> args;
    for (const std::string& path : torn) args.push_back(pattern(path));
    ToolRun run = runTool(command("mdel", args));
    if (!run.ok()) return toolError(place, run);
    for (const std::string& path : torn) tree_->erase(path);
    // The stamp is not moved here. The copy that follows does that; if none does, the next look-up
    // reads the image again.
    return {};
}

// Checks one copy and gathers what it needs without touching the image, so a whole batch can be
// tested before the first write. Folders and read-only files are refused as targets.
Result<ImageDrive::Staged> ImageDrive::stage(const Place& place, const Source& source) const {
    if (place.parts.empty()) return place.error(ErrorCode::AccessDenied, "it is a folder");
    Place folderPlace = place;
    folderPlace.parts.pop_back();
    auto folder = existing(folderPlace);
    if (!folder) return folder.error();
    if (!(*folder)->attributes.folder) return missing(place);
    const ImageTree::Node* old = tree_->child(**folder, place.parts.back());
    if (old && old->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (old && old->attributes.readOnly) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    Staged staged;
    staged.folderPath = (*folder)->path;
    // An old file keeps its spelling in the image, whatever spelling the caller used.
    staged.name = old ? old->name : place.parts.back();
    staged.before = old ? old->attributes : Attributes{};
    staged.from = source.hostFile.string();
    staged.size = source.bytes.size();
    if (source.inMemory) {
        // Shared, so that the memory file stays open as long as a Staged holds it; its path is of
        // no use after that.
        staged.memory = std::make_shared<MemoryFile>(source.bytes);
        if (!staged.memory->ok()) return hostError(errno, place.operation, place.text);
        staged.from = staged.memory->path();
    } else {
        struct stat st;
        if (::stat(staged.from.c_str(), &st) != 0) return hostError(errno, place.operation, source.text);
        // This size goes into the temporary name, where recover() later measures the copy against
        // it.
        staged.size = std::uint64_t(st.st_size);
    }
    return staged;
}

std::string ImageDrive::Staged::temp() const { return childPath(folderPath, temporaryName(name, size)); }

Status ImageDrive::recoverFolder(const Place& place, const std::string& folderPath) {
    // Looked up again by path, since a node from stage() may belong to a tree that has been
    // replaced since.
    const ImageTree::Node* folder = tree_ ? tree_->find(folderPath) : nullptr;
    if (!folder) return missing(place);
    return recover(place, *folder);
}

// The second half of a copy: the finished temporary file takes the target's name, and -o lets it
// displace the old file. Staged must be the one the copy was made with, since temp() builds the
// name from its size.
Status ImageDrive::putInPlace(const Place& place, const Staged& staged, bool keepAttributes) {
    const std::string target = childPath(staged.folderPath, staged.name);
    ToolRun moved = runTool(command("mmove", {"-o", pattern(staged.temp()), literal(target)}));
    Attributes after{false, false, false, false, true};  // mcopy marks a new file for archiving
    // A new file carries neither flag, so mattrib runs only when the old one had one of them.
    // Read-only needs no restoring, as stage() refuses such a file.
    if (moved.ok() && keepAttributes && (staged.before.hidden || staged.before.system)) {
        after.hidden = staged.before.hidden;
        after.system = staged.before.system;
        moved = runTool(command("mattrib", {after.hidden ? "+h" : "-h", after.system ? "+s" : "-s", pattern(target)}));
    }
    // What the image holds now is read again if a step failed half-way.
    if (!moved.ok()) {
        // The move may have worked and only the flags failed, so the tree can no longer be trusted
        // to match.
        tree_.reset();
        return toolError(place, moved);
    }
    tree_->put(target, after);
    noteOwnChange();
    return {};
}

// FAT cannot replace a file in one step: the new copy is made whole under a
// temporary name in the same folder first, then takes the old one's place.
Status ImageDrive::replace(const Place& place, const Source& source, bool keepAttributes) {
    auto staged = stage(place, source);
    if (!staged) return staged.error();
    // Asked before recoverFolder(), because clearing leftovers already writes to the image.
    if (Status free = writable(place); !free) return free;
    if (Status cleared = recoverFolder(place, staged->folderPath); !cleared) return cleared;
    const std::string temp = staged->temp();
    ToolRun copied = runTool(command("mcopy", {"-o", staged->from, literal(temp)}));
    if (!copied.ok()) {
        // The old file has not been touched yet, so dropping the partial copy leaves the folder as
        // it was. The copy's own error is reported, whatever mdel says.
        runTool(command("mdel", {pattern(temp)}));
        noteOwnChange();
        return toolError(place, copied);
    }
    return putInPlace(place, *staged, keepAttributes);
}

namespace {

bool readAsPattern(std::string_view path) { return path.find_first_of("[]*?\\") != std::string_view::npos; }

// A host folder of our own for one copy's sources, gone with the object.
class HostStaging {
public:
    HostStaging() {
        std::string pattern = (stdfs::temp_directory_path() / "vistrel-copy-XXXXXX").string();
        // mkdtemp fills in the X's in place. If it fails root_ stays empty, which replaceAll()
        // tests and the destructor respects.
        if (::mkdtemp(pattern.data())) root_ = pattern;
    }
    ~HostStaging() {
        std::error_code ignored;
        // Removes the links made in here, not the files they lead to.
        if (!root_.empty()) stdfs::remove_all(root_, ignored);
    }
    HostStaging(const HostStaging&) = delete;
    HostStaging& operator=(const HostStaging&) = delete;
    const stdfs::path& root() const { return root_; }

private:
    stdfs::path root_;
};

}  // namespace

// Gives outcomes in the order of the batch. With stopAtFailure the list ends at the first failure
// and may be shorter than the batch; otherwise it has one outcome for each copy.
std::vector<Status> ImageDrive::replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure) {
    std::vector<Status> outcomes;
    // Each copy checked first; with stopAtFailure nothing after a refused one goes.
    std::vector<Staged> staged;
    std::optional<Status> refused;
    for (const Replacement& r : batch) {
        auto s = stage(r.target, r.source);
        if (s) {
            staged.push_back(std::move(s.value()));
            continue;
        }
        if (stopAtFailure) {
            refused = s.error();
            break;
        }
        staged.emplace_back();  // a gap: that copy is refused, the others go on
        staged.back().refusal = s.error();
    }
    auto finish = [&] {
        // The refusal comes after the copies before it were carried out: with the third of four
        // refused under stopAtFailure, the outcomes are two results and then the refusal.
        if (refused) outcomes.push_back(*refused);
        return outcomes;
    };
    auto oneByOne = [&] {
        for (std::size_t i = outcomes.size(); i < staged.size(); ++i) {
            // replace() stages the file again from the start, so nothing from an abandoned batch
            // run is relied on.
            outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                                 : replace(batch[i].target, batch[i].source, batch[i].keepAttributes));
            if (stopAtFailure && !outcomes.back()) return outcomes;
        }
        return finish();
    };
    std::vector<std::size_t> going;
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (!staged[i].refusal) going.push_back(i);
    // mcopy copies many host files in one run, each host folder into the
    // image's folder of the same name: the temporary copies are made so, then
    // each takes its old file's place in turn. A name mtools would read as a
    // pattern, or a step that fails, leaves it to one copy at a time, which
    // says which file failed and why.
    const bool patterns =
        std::any_of(going.begin(), going.end(), [&](std::size_t i) { return readAsPattern(staged[i].temp()); });
    // With fewer than two copies, one run for many gains nothing.
    if (going.size() < 2 || patterns) return oneByOne();

    if (Status free = writable(batch[going.front()].target); !free) {
        for (std::size_t i = 0; i < staged.size(); ++i) {
            // One test answers for the whole image, but each error is made anew so that it names
            // its own target.
            outcomes.push_back(staged[i].refusal ? *staged[i].refusal
                                                 : batch[i].target.error(free.error().code, free.error().reason));
            if (stopAtFailure) return outcomes;
        }
        return finish();
    }
    for (std::size_t i : going)
        if (Status cleared = recoverFolder(batch[i].target, staged[i].folderPath); !cleared) return oneByOne();

    HostStaging host;
    if (host.root().empty()) return oneByOne();
    std::vector<std::string> args{"-s", "-o"};
    for (std::size_t i : going) {
        // The leading slash is dropped because joining an absolute path would throw away the
        // staging root. "/SAVE/A.SAV" with 5120 bytes becomes "SAVE/A.SAV.vistrel-5120.tmp" below
        // it.
        const stdfs::path inImage = staged[i].temp().substr(1);
        const stdfs::path link = host.root() / inImage;
        std::error_code error;
        stdfs::create_directories(link.parent_path(), error);
        // A link spares copying the content on the host. Two copies with the same target and size
        // would need the same link; the second fails here, and the batch goes one at a time.
        if (!error) stdfs::create_symlink(staged[i].from, link, error);
        if (error) return oneByOne();
        // mcopy -s takes in whole folders, so each top folder is named once however many files lie
        // in it. For a target in the image's root, the top is the link itself.
        const std::string top = (host.root() / *inImage.begin()).string();
        if (std::find(args.begin(), args.end(), top) == args.end()) args.push_back(top);
    }
    args.push_back("::/");
    auto dropTemps = [&](std::size_t from) {
        std::vector<std::string> temps;
        for (std::size_t k = from; k < staged.size(); ++k)
            if (!staged[k].refusal) temps.push_back(pattern(staged[k].temp()));
        // Some of these may not exist, so the result is not looked at; dropping the tree makes the
        // next look-up find out what is left.
        if (!temps.empty()) runTool(command("mdel", temps));
        tree_.reset();
    };
    if (!runTool(command("mcopy", args)).ok()) {
        dropTemps(0);  // whichever of them were made
        return oneByOne();
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                             : putInPlace(batch[i].target, staged[i], batch[i].keepAttributes));
        if (stopAtFailure && !outcomes.back()) {
            // Only the later ones are dropped. If the failed copy still has its temporary file,
            // recover() deals with it at the next copy into that folder.
            dropTemps(i + 1);  // the later copies are not to take their places
            return outcomes;
        }
    }
    return finish();
}

// An existing file is emptied, keeping its hidden and system flags, and goes through the same
// temporary step as any copy.
Status ImageDrive::createEmpty(const Place& place) { return replace(place, Source{{}, {}, true, place.text}, true); }

// The path is taken by value: callers pass one that lives in a tree node, and erasing that node
// would destroy it while still in use.
Status ImageDrive::erase(const Place& place, const char* program, std::string path) {
    if (Status free = writable(place); !free) return free;
    ToolRun run = runTool(command(program, {pattern(path)}));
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

// No match is a success, and the image is then not tested for use. Folders that match are left
// alone, and the others go in one mdel run.
Status ImageDrive::removeFiles(const Place& folder, std::string_view pat, const std::string& folderText) {
    auto node = existing(folder);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return missing(folder);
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
    for (const std::string& path : paths) args.push_back(pattern(path));
    ToolRun run = runTool(command("mdel", args));
    tree_.reset();  // which of them went is read again
    if (!run.ok()) {
        Place first = folder;
        // mdel ran for all the files at once, so the first match stands for them in the error. The
        // name is simply appended: folderText must end with its separator.
        first.text = folderText + paths.front().substr(paths.front().find_last_of('/') + 1);
        return toolError(first, run);
    }
    return {};
}

Status ImageDrive::makeFolder(const Place& place) {
    auto path = resolve(place, true);
    if (!path) return path.error();
    // resolve() also succeeds for a name that is there, so that case is told apart here. Only the
    // last folder is made; missing ones above it are an error.
    if (tree_->find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    if (Status free = writable(place); !free) return free;
    ToolRun run = runTool(command("mmd", {literal(path->string())}));
    if (!run.ok()) return toolError(place, run);
    tree_->put(path->string(), Attributes{true, false, false, false, false});
    noteOwnChange();
    return {};
}

Status ImageDrive::removeFolder(const Place& place) {
    auto node = existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return place.error(ErrorCode::NotFound, std::strerror(ENOTDIR));
    // Tested in the tree beforehand, so the caller gets NotEmpty and not mrd's failure, which
    // would come out as IoError.
    if (!(*node)->children.empty()) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
    return erase(place, "mrd", (*node)->path);
}

// The system's current directory must be a folder it can reach itself. The place is not looked up,
// so a missing folder gets this same answer.
Status ImageDrive::enter(const Place& place) {
    return place.error(ErrorCode::AccessDenied,
                       "a folder inside the disk image " + image_.string() + " cannot be the current directory");
}

}  // namespace vistrel::fs
