#include "platform/fs/image/CopyWriter.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/WinPath.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/ImageRepair.h"
#include "platform/fs/image/ImageStaging.h"
#include "platform/fs/image/Mtools.h"
#include "platform/process/Owner.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// An open file mcopy reads as Mtools::kMemoryFile: content in memory, or a
// host file opened once, so that no character of its path means anything.
class ReadFile {
public:
    ReadFile() = default;
    ~ReadFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    // errno, or 0.
    int holdBytes(const std::string& bytes) {
        fd_ = ::memfd_create("vistrel-copy", MFD_CLOEXEC);
        if (fd_ < 0) return errno;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return errno ? errno : EIO;
            done += std::size_t(n);
        }
        return 0;
    }
    int open(const std::string& file) {
        std::string notAFile;
        fd_ = openPlainFile(file, notAFile);
        return fd_ >= 0 ? 0 : notAFile.empty() ? errno : EINVAL;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

bool readAsPattern(std::string_view path) { return path.find_first_of("[]*?\\") != std::string_view::npos; }

}  // namespace

Status CopyWriter::prepare(const Place& place, const std::vector<Place>& others) {
    if (prepared_) return {};
    prepared_ = true;
    if (Status vetted = vet(place, others); !vetted) {
        prepared_ = false;  // the next change asks again
        return vetted;
    }
    return clearLeftovers(place, others);
}

Status CopyWriter::vet(const Place& place, const std::vector<Place>& others) {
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

Result<VolumeVerdict> CopyWriter::checkVolumeNow(const Place&) {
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

Status CopyWriter::flushCopies(const Place& place) {
    if (::fsync(hold_.diskFd()) != 0)
        return place.error(ErrorCode::IoError, "the disk image " + hold_.image().string() +
                                                   " could not be flushed, so the old file was left as it was: " +
                                                   std::strerror(errno));
    return {};
}

std::vector<std::pair<std::string, TemporaryCopy>> CopyWriter::endedCopies(const Place& place,
                                                                            const std::vector<Place>& others) {
    // A copy's temporary lies beside the file it replaces: the folders on
    // the way to each place are read, so that the scan below sees them. A
    // folder that is not there is for the operation to report.
    (void)folders_.resolve(place, true);
    for (const Place& other : others) (void)folders_.resolve(other, true);
    std::vector<std::pair<std::string, TemporaryCopy>> found;
    folders_.tree().forEach([&](const ImageTree::Node& node) {
        if (node.attributes.folder) return;
        auto copy = parseTemporary(node.name);
        if (copy && (copy->owner.empty() || process::ownerGone(copy->owner) == true))
            found.emplace_back(node.path, std::move(*copy));
    });
    return found;
}

Status CopyWriter::clearLeftovers(const Place& place, const std::vector<Place>& others) {
    auto leftovers = [&] { return endedCopies(place, others); };
    auto left = leftovers();
    if (left.empty()) return {};

    // A copy cut short may have left a cluster chain shorter than its size,
    // which mdel would follow into free clusters or another file's: the
    // volume is checked, and repaired, before any of them is cleared.
    bool checked = false;
    if (!volumeUnchecked_) {
        auto repaired =
            repairVolume(hold_.image(), hold_.diskFd(), hold_.found(), hold_.limits().forBytes(hold_.found().size));
        if (!repaired) {
            volumeUnchecked_ = true;
            notices_.push_back("A copy cut short left " + left.front().first + " on the disk image " + hold_.image().string() +
                               "; it stays there, since " + repaired.error().reason);
        } else {
            checked = true;
            hold_.disk().markSound(hold_.found().offset);  // as fsck.fat -a left it
            if (repaired->changed) {
                notices_.push_back("The file system of the disk image " + hold_.image().string() +
                                   " was repaired after a copy was cut short: " + repaired->what);
                std::vector<std::string> before;
                for (const std::string& key : folders_.tree().root().children) before.push_back(folders_.tree().node(key).name);
                if (Status listed = folders_.readAgain(place); !listed) return listed;
                left = leftovers();
                // fsck.fat keeps clusters that no file claims as FSCKnnnn.REC files in
                // the root; after a copy cut short they are that copy's, and go with it.
                for (const std::string& key : folders_.tree().root().children) {
                    const ImageTree::Node& node = folders_.tree().node(key);
                    if (!node.attributes.folder && node.name.size() == 12 && sameName(node.name.substr(0, 4), "FSCK") &&
                        sameName(node.name.substr(8), ".REC") &&
                        std::find(before.begin(), before.end(), node.name) == before.end())
                        left.emplace_back(node.path, TemporaryCopy{{}, 0, {}});
                }
            }
        }
    }

    std::vector<std::string> drop;
    for (const auto& [path, copy] : left) {
        const ImageTree::Node* folder = folders_.tree().find(parentOf(path));
        const ImageTree::Node* node = folders_.tree().find(path);
        if (!folder || !node) continue;
        // The old file went and the whole new one did not take its name yet:
        // it takes it now (a rename, which frees nothing, so safe unchecked).
        if (!copy.target.empty() && !folders_.tree().child(*folder, copy.target) && node->size == copy.size) {
            const std::string target = childPath(folder->path, copy.target);
            const ToolStep finish{"mmove", {"-o", mtoolsLookup(path), mtoolsNew(target)},
                                  "finishing a copy cut short"};
            if (hold_.run(finish).ok()) {
                folders_.tree().erase(path);
                folders_.tree().put(target, Attributes{false, false, false, false, true}, copy.size);
                continue;
            }
        }
        if (checked) drop.push_back(path);
    }
    if (!drop.empty()) {
        std::vector<std::string> args;
        for (const std::string& path : drop) args.push_back(mtoolsLookup(path));
        const ToolStep clear{"mdel", args, "clearing copies cut short"};
        const ToolRun done = hold_.run(clear);
        if (!done.ok()) {
            folders_.noteOwnChange();
            folders_.reread(place);
            return toolError(place, clear, done);
        }
        for (const std::string& path : drop) folders_.tree().erase(path);
    }
    folders_.noteOwnChange();
    return {};
}

Result<CopyWriter::Staged> CopyWriter::stage(const Place& place, const Source& source) {
    if (place.parts.empty()) return place.error(ErrorCode::AccessDenied, "it is a folder");
    Place folderPlace = place;
    folderPlace.parts.pop_back();
    auto folder = folders_.existing(folderPlace);
    if (!folder) return folder.error();
    if (!(*folder)->attributes.folder) return missingError(place);
    if (Status read = folders_.listed(place, **folder); !read) return read.error();
    const ImageTree::Node* old = folders_.tree().child(**folder, place.parts.back());
    if (old && old->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if (old && old->attributes.readOnly) return place.error(ErrorCode::AccessDenied, "the file is read-only");
    Staged staged;
    staged.folderPath = (*folder)->path;
    staged.name = old ? old->name : place.parts.back();
    staged.before = old ? old->attributes : Attributes{};
    if (source.inMemory) {
        staged.bytes = &source.bytes;
        staged.size = source.bytes.size();
    } else {
        staged.hostFile = source.hostFile.string();
        struct stat st;
        if (::stat(staged.hostFile.c_str(), &st) != 0) return hostError(errno, place.operation, source.text);
        staged.size = std::uint64_t(st.st_size);
    }
    staged.temp = childPath(staged.folderPath, temporaryName(staged.name, staged.size));
    return staged;
}

Status CopyWriter::putInPlace(const Place& place, const Staged& staged, bool keepAttributes) {
    const std::string target = childPath(staged.folderPath, staged.name);
    const ToolStep move{"mmove", {"-o", mtoolsLookup(staged.temp), mtoolsNew(target)},
                        "putting the new copy in place"};
    const ToolStep* failed = nullptr;
    ToolRun done = hold_.run(move);
    if (!done.ok()) failed = &move;
    Attributes after{false, false, false, false, true};  // mcopy marks a new file for archiving
    ToolStep mark;
    if (done.ok() && keepAttributes && (staged.before.hidden || staged.before.system)) {
        after.hidden = staged.before.hidden;
        after.system = staged.before.system;
        mark = ToolStep{"mattrib", {after.hidden ? "+h" : "-h", after.system ? "+s" : "-s", mtoolsLookup(target)},
                        "keeping the file's attributes"};
        done = hold_.run(mark);
        if (!done.ok()) failed = &mark;
    }
    folders_.noteOwnChange();
    if (failed) {
        folders_.reread(place);
        return toolError(place, *failed, done);
    }
    folders_.tree().erase(staged.temp);
    folders_.tree().put(target, after, staged.size);
    return {};
}

Status CopyWriter::create(const Place& place, const Source& source) {
    auto path = folders_.resolve(place, true);
    if (!path) return path.error();
    if (folders_.tree().find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    return replace(place, source, false);
}

Status CopyWriter::replace(const Place& place, const Source& source, bool keepAttributes) {
    auto staged = stage(place, source);
    if (!staged) return staged.error();
    ReadFile from;
    if (int err = staged->bytes ? from.holdBytes(*staged->bytes) : from.open(staged->hostFile))
        return hostError(err, place.operation, staged->bytes ? place.text : source.text);
    ToolStep copy{"mcopy", {"-o", Mtools::kMemoryFile, mtoolsNew(staged->temp)}, "copying onto the image",
                  staged->size};
    copy.memoryFile = from.fd();
    const ToolRun copied = hold_.run(copy);
    if (!copied.ok()) {
        hold_.run(ToolStep{"mdel", {mtoolsLookup(staged->temp)}, "removing an unfinished copy"});
        folders_.noteOwnChange();
        folders_.reread(place);
        return toolError(place, copy, copied);
    }
    folders_.noteOwnChange();
    folders_.tree().put(staged->temp, Attributes{false, false, false, false, true}, staged->size);
    if (Status flushed = flushCopies(place); !flushed) {
        hold_.run(ToolStep{"mdel", {mtoolsLookup(staged->temp)}, "removing a copy that could not be flushed"});
        folders_.noteOwnChange();
        folders_.reread(place);
        return flushed;
    }
    return putInPlace(place, *staged, keepAttributes);
}

std::vector<Status> CopyWriter::replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure,
                                       const BeforeReplacing& before) {
    std::vector<Status> outcomes;
    // Each copy checked first; with stopAtFailure nothing after a refused one goes.
    std::vector<Staged> staged;
    std::optional<Status> refused;
    for (const Replacement& r : batch) {
        auto st = stage(r.target, r.source);
        if (st) {
            staged.push_back(std::move(st.value()));
            continue;
        }
        if (stopAtFailure) {
            refused = st.error();
            break;
        }
        staged.emplace_back();  // a gap: that copy is refused, the others go on
        staged.back().refusal = st.error();
    }
    auto finish = [&] {
        if (refused) outcomes.push_back(*refused);
        return outcomes;
    };
    // Nothing is replaced once before fails: each copy fails with it.
    auto ready = [&]() -> Status { return before ? before() : Status(); };
    auto notReady = [&](const Status& failed) {
        for (std::size_t i = outcomes.size(); i < staged.size(); ++i) {
            outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                                 : Status(batch[i].target.error(failed.error().code, failed.error().reason)));
            if (stopAtFailure) return outcomes;
        }
        return finish();
    };
    auto oneByOne = [&] {
        if (Status ok = ready(); !ok) return notReady(ok);
        for (std::size_t i = outcomes.size(); i < staged.size(); ++i) {
            outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                                 : replace(batch[i].target, batch[i].source, batch[i].mode == WriteMode::Rewrite));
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
        std::any_of(going.begin(), going.end(), [&](std::size_t i) { return readAsPattern(staged[i].temp); });
    if (going.size() < 2 || patterns) return oneByOne();

    ImageStaging host;
    if (host.root().empty()) return oneByOne();
    std::vector<std::string> args{"-s", "-o"};
    std::uint64_t bytes = 0;
    for (std::size_t i : going) {
        const stdfs::path inImage = staged[i].temp.substr(1);
        const stdfs::path file = host.root() / inImage;
        std::error_code error;
        stdfs::create_directories(file.parent_path(), error);
        if (error) return oneByOne();
        if (staged[i].bytes) {
            std::ofstream out(file, std::ios::binary);
            out.write(staged[i].bytes->data(), std::streamsize(staged[i].bytes->size()));
            if (!out.flush()) return oneByOne();
        } else {
            stdfs::create_symlink(staged[i].hostFile, file, error);
            if (error) return oneByOne();
        }
        bytes += staged[i].size;
        const std::string top = (host.root() / *inImage.begin()).string();
        if (std::find(args.begin(), args.end(), top) == args.end()) args.push_back(top);
    }
    args.push_back("::/");
    auto dropTemps = [&](std::size_t from) {
        std::vector<std::string> temps;
        for (std::size_t k = from; k < staged.size(); ++k)
            if (!staged[k].refusal) temps.push_back(mtoolsLookup(staged[k].temp));
        if (!temps.empty()) hold_.run(ToolStep{"mdel", temps, "removing unfinished copies"});
        folders_.noteOwnChange();
        folders_.reread(batch.front().target);
    };
    if (!hold_.run(ToolStep{"mcopy", args, "copying onto the image", bytes}).ok()) {
        dropTemps(0);  // whichever of them were made
        return oneByOne();
    }
    folders_.noteOwnChange();
    for (std::size_t i : going) folders_.tree().put(staged[i].temp, Attributes{false, false, false, false, true}, staged[i].size);
    if (Status flushed = flushCopies(batch.front().target); !flushed) {
        dropTemps(0);
        for (std::size_t i = 0; i < staged.size(); ++i) {
            outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                                 : Status(batch[i].target.error(flushed.error().code, flushed.error().reason)));
            if (stopAtFailure) break;
        }
        return finish();
    }
    if (Status ok = ready(); !ok) {
        dropTemps(0);
        return notReady(ok);
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        outcomes.push_back(staged[i].refusal ? Status(*staged[i].refusal)
                                             : putInPlace(batch[i].target, staged[i], batch[i].mode == WriteMode::Rewrite));
        if (stopAtFailure && !outcomes.back()) {
            dropTemps(i + 1);  // the later copies are not to take their places
            return outcomes;
        }
    }
    return finish();
}

std::vector<std::string> CopyWriter::takeNotices() { return std::exchange(notices_, {}); }

}  // namespace vistrel::fs
