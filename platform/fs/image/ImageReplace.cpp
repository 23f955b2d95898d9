#include "platform/fs/image/ImageDrive.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/Mtools.h"

// Replacing files on a disk image. FAT cannot replace a file in one step, so
// a new copy is made whole under a temporary name in the same folder first
// (several of them in one mtools run), then takes the old one's place; the
// next copy into a folder completes or clears what a run cut short left.

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// A copy's unfinished file: the target's name, the size it will have, and
// ".tmp", so a later copy can tell a whole one from a torn one.
constexpr std::string_view kTempMark = ".vistrel-";

std::string temporaryName(const std::string& target, std::uint64_t size) {
    return target + std::string(kTempMark) + std::to_string(size) + ".tmp";
}

// The target and size of a temporary name; nullopt for any other name.
std::optional<std::pair<std::string, std::uint64_t>> parseTemporary(std::string_view name) {
    if (!name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view digits = name.substr(mark + kTempMark.size());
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
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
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
    std::string path() const { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

Status ImageDrive::recover(const Place& place, const ImageTree::Node& folder) {
    std::vector<std::string> torn;
    for (const std::string& key : std::vector<std::string>(folder.children)) {
        const ImageTree::Node& entry = tree_->node(key);
        auto temp = parseTemporary(entry.name);
        if (!temp || entry.attributes.folder) continue;
        if (!tree_->child(folder, temp->first)) {
            // The old file went and the new one did not take its name yet:
            // a whole new one takes it now.
            ToolRun read = runTool(command("mtype", {mtoolsLookup(entry.path)}));
            const std::string target = childPath(folder.path, temp->first);
            if (!read.ok()) return toolError(place, read);
            if (read.out.size() == temp->second) {
                ToolRun moved = runTool(command("mmove", {"-o", mtoolsLookup(entry.path), mtoolsNew(target)}));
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
    for (const std::string& path : torn) args.push_back(mtoolsLookup(path));
    ToolRun run = runTool(command("mdel", args));
    if (!run.ok()) return toolError(place, run);
    for (const std::string& path : torn) tree_->erase(path);
    return {};
}

Result<ImageDrive::Staged> ImageDrive::stage(const Place& place, const Source& source) const {
    if (place.parts.empty()) return place.error(ErrorCode::AccessDenied, "it is a folder");
    Place folderPlace = place;
    folderPlace.parts.pop_back();
    auto folder = existing(folderPlace);
    if (!folder) return folder.error();
    if (!(*folder)->attributes.folder) return missingError(place);
    const ImageTree::Node* old = tree_->child(**folder, place.parts.back());
    if (old && old->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (old && old->attributes.readOnly) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    Staged staged;
    staged.folderPath = (*folder)->path;
    staged.name = old ? old->name : place.parts.back();
    staged.before = old ? old->attributes : Attributes{};
    staged.from = source.hostFile.string();
    staged.size = source.bytes.size();
    if (source.inMemory) {
        staged.memory = std::make_shared<MemoryFile>(source.bytes);
        if (!staged.memory->ok()) return hostError(errno, place.operation, place.text);
        staged.from = staged.memory->path();
    } else {
        struct stat st;
        if (::stat(staged.from.c_str(), &st) != 0) return hostError(errno, place.operation, source.text);
        staged.size = std::uint64_t(st.st_size);
    }
    return staged;
}

std::string ImageDrive::Staged::temp() const { return childPath(folderPath, temporaryName(name, size)); }

Status ImageDrive::recoverFolder(const Place& place, const std::string& folderPath) {
    const ImageTree::Node* folder = tree_ ? tree_->find(folderPath) : nullptr;
    if (!folder) return missingError(place);
    return recover(place, *folder);
}

Status ImageDrive::putInPlace(const Place& place, const Staged& staged, bool keepAttributes) {
    const std::string target = childPath(staged.folderPath, staged.name);
    ToolRun moved = runTool(command("mmove", {"-o", mtoolsLookup(staged.temp()), mtoolsNew(target)}));
    Attributes after{false, false, false, false, true};  // mcopy marks a new file for archiving
    if (moved.ok() && keepAttributes && (staged.before.hidden || staged.before.system)) {
        after.hidden = staged.before.hidden;
        after.system = staged.before.system;
        moved = runTool(
            command("mattrib", {after.hidden ? "+h" : "-h", after.system ? "+s" : "-s", mtoolsLookup(target)}));
    }
    // What the image holds now is read again if a step failed half-way.
    if (!moved.ok()) {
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
    if (Status free = writable(place); !free) return free;
    if (Status cleared = recoverFolder(place, staged->folderPath); !cleared) return cleared;
    const std::string temp = staged->temp();
    ToolRun copied = runTool(command("mcopy", {"-o", staged->from, mtoolsNew(temp)}));
    if (!copied.ok()) {
        runTool(command("mdel", {mtoolsLookup(temp)}));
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
        if (::mkdtemp(pattern.data())) root_ = pattern;
    }
    ~HostStaging() {
        std::error_code ignored;
        if (!root_.empty()) stdfs::remove_all(root_, ignored);
    }
    HostStaging(const HostStaging&) = delete;
    HostStaging& operator=(const HostStaging&) = delete;
    const stdfs::path& root() const { return root_; }

private:
    stdfs::path root_;
};

}  // namespace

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
        if (refused) outcomes.push_back(*refused);
        return outcomes;
    };
    auto oneByOne = [&] {
        for (std::size_t i = outcomes.size(); i < staged.size(); ++i) {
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
    if (going.size() < 2 || patterns) return oneByOne();

    if (Status free = writable(batch[going.front()].target); !free) {
        for (std::size_t i = 0; i < staged.size(); ++i) {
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
        const stdfs::path inImage = staged[i].temp().substr(1);
        const stdfs::path link = host.root() / inImage;
        std::error_code error;
        stdfs::create_directories(link.parent_path(), error);
        if (!error) stdfs::create_symlink(staged[i].from, link, error);
        if (error) return oneByOne();
        const std::string top = (host.root() / *inImage.begin()).string();
        if (std::find(args.begin(), args.end(), top) == args.end()) args.push_back(top);
    }
    args.push_back("::/");
    auto dropTemps = [&](std::size_t from) {
        std::vector<std::string> temps;
        for (std::size_t k = from; k < staged.size(); ++k)
            if (!staged[k].refusal) temps.push_back(mtoolsLookup(staged[k].temp()));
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
            dropTemps(i + 1);  // the later copies are not to take their places
            return outcomes;
        }
    }
    return finish();
}

Status ImageDrive::createEmpty(const Place& place) { return replace(place, Source{{}, {}, true, place.text}, true); }

}  // namespace vistrel::fs
