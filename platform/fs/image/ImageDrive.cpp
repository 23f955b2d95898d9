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
#include "platform/fs/host/HostRead.h"
#include "platform/fs/image/ImageStaging.h"
#include "platform/fs/image/ImageArgs.h"
#include "platform/fs/image/ImageListing.h"
#include "platform/fs/image/ImageStaging.h"

namespace vistrel::fs {

namespace stdfs = std::filesystem;

namespace {

// How much the files read beside a listing may come to: far more than the
// screens and MSDOS.SYS that are read so.
constexpr std::size_t kReadBesideBytes = std::size_t(4) << 20;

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
    folders_.turnEnded(before, after, known, hold_.disk().held());
    writer_.turnEnded();
}

Result<ImageHold::Turn> ImageDrive::session(const Place& place, Mode mode, const std::vector<Place>& others) {
    auto t = hold_.turn(place, mode);
    if (!t) return t.error();
    if (Status fresh = folders_.refresh(place); !fresh) return fresh.error();
    if (mode == Mode::Write)
        if (Status prepared = writer_.prepare(place, others); !prepared) return prepared.error();
    return t;
}

ImageDrive::Ahead ImageDrive::readAheadNow(bool forChanges, std::optional<FileStamp> known,
                                           std::vector<Place> reading) const {
    Ahead ahead;
    ahead.locked = hold_.lockAhead(forChanges);
    if (ahead.locked.refused) return ahead;
    // The files asked for are read while the folders are listed, under the
    // same lock, one mtype each (mtype takes one file), all at once: mtype
    // finds each name in any case, and the listing then says whether what it
    // gave is the whole file. Screens are small; a file far larger than any
    // ends its read, and is left to readTogether.
    std::future<std::vector<ToolRun>> read;
    if (!reading.empty() && !(known && *known == ahead.locked.stamp)) {
        std::vector<ToolStep> steps;
        for (const Place& place : reading) {
            std::string path;
            for (const std::string& part : place.parts) path += "/" + part;
            steps.push_back(ToolStep{"mtype", {mtoolsLookup(path)}, "reading a file", kReadBesideBytes});
            steps.back().outLimit = kReadBesideBytes;
        }
        const int fd = ahead.locked.diskFd;
        read = std::async(std::launch::async, [this, fd, steps = std::move(steps)] { return hold_.runOn(fd, steps); });
        ahead.reading = std::move(reading);
    }
    ahead.listed = folders_.readAhead(ahead.locked.diskFd, ahead.locked.stamp, known, forChanges);
    if (read.valid()) ahead.read = read.get();
    hold_.looked(ahead.locked);  // a program found writing to the image refuses what was read
    if (!forChanges) hold_.endAhead(ahead.locked);
    return ahead;
}

void ImageDrive::takeReadBeside(Ahead& ahead, const FileStamp& stamp) {
    if (!ahead.read || !folders_.has()) return;
    // A file is taken as read when mtype gave as many bytes as the listing
    // says it holds (mtype hands back what it could read of a damaged file
    // without a word); what is missing, or read otherwise, is read again.
    readAhead_.clear();
    readAt_ = stamp;
    for (std::size_t i = 0; i < ahead.reading.size(); ++i) {
        const ImageTree::Node* node = folders_.tree().find(ahead.reading[i].parts);
        ToolRun& run = (*ahead.read)[i];
        if (node && !node->attributes.folder && run.ok() && run.out.size() == node->size)
            readAhead_[node->path] = std::move(run.out);
    }
}

void ImageDrive::readAhead(bool forChanges) {
    // A run of changes takes its hold even when a listing is at hand; what is
    // read under the hold replaces it unless the image is as it has it.
    if ((folders_.has() && !forChanges) || ahead_.valid() || hold_.disk().held() || hold_.disk().inTurn() || !hold_.volume())
        return;
    if (!hold_.disk().claimReadAhead(this)) return;
    // A tree read in an earlier turn stays if the image is unchanged when the hold is taken.
    const std::optional<FileStamp> known = folders_.known();
    ahead_ = std::async(std::launch::async, [this, forChanges, known] { return readAheadNow(forChanges, known); });
}

void ImageDrive::settle() { (void)settleAhead(); }

std::optional<Error> ImageDrive::settleAhead() {
    if (!ahead_.valid()) return std::nullopt;
    Ahead ahead = ahead_.get();
    hold_.disk().readAheadTaken(this);
    return useAhead(std::move(ahead));
}

Status ImageDrive::hold(const Place& place) {
    if (std::optional<Error> refused = settleAhead(); refused && !hold_.disk().held()) return *refused;
    hold_.disk().settleAll();
    // Held already for another drive on the image, the image is this one's too; its own volume is looked at below.
    if (!hold_.disk().held()) {
        if (hold_.disk().inTurn())
            return Error{ErrorCode::IoError, "use disk image", hold_.image().string(), "it is in use by this program"};
        if (auto found = hold_.volume(); !found) return found.error();
        if (std::optional<Error> refused = useAhead(readAheadNow(true, folders_.known(), std::exchange(readWithHold_, {}))))
            return *refused;
    }
    // What a run cut short left on the way to place (the root, the Windows
    // folder: a new copy whole under its temporary name) is completed first,
    // so that the run of changes reads the screens as they are; and a
    // damaged disk is refused before anything is written. The folders on
    // the way are read for it, whether or not a read ahead listed them.
    if (auto prepared = session(place, Mode::Write); !prepared) return prepared.error();
    return {};
}

void ImageDrive::release() {
    (void)settleAhead();  // a hold read ahead is let go of like one taken here
    hold_.disk().release();
    readWithHold_.clear();  // named for this run of changes only
}

std::optional<Error> ImageDrive::useAhead(Ahead ahead) {
    const FileStamp stamp = ahead.locked.stamp;
    // An operation's own turn says why it was refused, unless it holds.
    if (std::optional<Error> refused = hold_.keepAhead(std::move(ahead.locked))) return refused;
    folders_.take(std::move(ahead.listed), stamp);
    takeReadBeside(ahead, stamp);
    return std::nullopt;
}

std::vector<std::string> ImageDrive::takeNotices() {
    std::vector<std::string> notices = writer_.takeNotices();
    for (std::string& notice : hold_.disk().takeNotices()) notices.push_back(std::move(notice));
    return notices;
}

Result<Found> ImageDrive::stat(const Place& place, bool lastMayBeMissing) {
    auto s = session(place, Mode::Read);
    if (!s) return s.error();
    auto path = folders_.resolve(place, lastMayBeMissing);
    if (!path) return path.error();
    const ImageTree::Node* node = folders_.tree().find(path->string());
    if (!node) return Found{std::move(*path), std::nullopt, 0};
    return Found{std::move(*path), node->attributes, node->size};
}

Status ImageDrive::list(const Place& folder, std::string_view pat, std::optional<Filter> filter,
                        const std::function<bool(const FolderEntry&)>& visit) {
    auto s = session(folder, Mode::Read);
    if (!s) return s.error();
    auto node = folders_.existingFolder(folder);
    if (!node) return node.error();
    const bool wild = hasWildcards(pat);
    for (const std::string& key : (*node)->children) {
        const ImageTree::Node& entry = folders_.tree().node(key);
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
    auto node = folders_.existing(place);
    if (!node) return node.error();
    if (same((*node)->attributes)) return {};
    const std::string path = (*node)->path;
    auto flag = [](bool on, char letter) { return std::string{on ? '+' : '-', letter}; };
    const ToolStep change{"mattrib",
                          {flag(wanted.readOnly, 'r'), flag(wanted.hidden, 'h'), flag(wanted.system, 's'),
                           flag(wanted.archive, 'a'), mtoolsLookup(path)},
                          "setting attributes"};
    ToolRun done = hold_.run(change);
    if (!done.ok()) {
        folders_.reread(place);
        return toolError(place, change, done);
    }
    folders_.tree().setAttributes(path, wanted);
    folders_.noteOwnChange();
    return {};
}

Result<Source> ImageDrive::read(const Place& place) {
    auto s = session(place, Mode::Read);
    if (!s) return s.error();
    auto node = folders_.existing(place);
    if (!node) return node.error();
    if ((*node)->attributes.folder) return place.error(ErrorCode::AccessDenied, "it is a folder");
    if ((*node)->size <= kMaxReadBytes) {
        auto bytes = readNode(place, **node);
        if (!bytes) return bytes.error();
        return Source{{}, std::move(bytes.value()), true, place.text, {}};
    }
    // Larger than anything worth holding in memory: copied out to a file of ours.
    auto staging = std::make_shared<ImageStaging>();
    if (staging->root().empty()) return hostError(errno, place.operation, place.text);
    const stdfs::path file = staging->root() / "copy";
    const ToolStep out{"mcopy", {mtoolsLookup((*node)->path), file.string()}, "copying off the image",
                       (*node)->size};
    const ToolRun done = hold_.run(out);
    if (!done.ok()) return toolError(place, out, done);
    std::error_code ec;
    if (stdfs::file_size(file, ec) != (*node)->size)
        return place.error(ErrorCode::IoError, "the disk image " + hold_.image().string() + " gave less of it than its "
                                               "folder entry says (is the image damaged? fsck.fat can check it)");
    return Source{file, {}, false, place.text, std::move(staging)};
}

Status ImageDrive::replace(const Place& place, const Source& source, WriteMode mode) {
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    if (mode == WriteMode::Create) return writer_.create(place, source);
    return writer_.replace(place, source, mode == WriteMode::Rewrite);
}

std::optional<std::vector<Status>> ImageDrive::replaceAll(const std::vector<Replacement>& batch, bool stopAtFailure,
                                                          const BeforeReplacing& before) {
    std::vector<Status> outcomes;
    if (batch.empty()) return outcomes;
    // A new file is refused where anything has the name: one at a time says which.
    if (std::any_of(batch.begin(), batch.end(), [](const Replacement& r) { return r.mode == WriteMode::Create; }))
        return std::nullopt;
    std::vector<Place> others;
    for (std::size_t i = 1; i < batch.size(); ++i) others.push_back(batch[i].target);
    auto s = session(batch.front().target, Mode::Write, others);
    if (!s) {
        for (const Replacement& r : batch) {
            outcomes.push_back(r.target.error(s.error().code, s.error().reason));
            if (stopAtFailure) break;
        }
        return outcomes;
    }
    return writer_.replaceAll(batch, stopAtFailure, before);
}

void ImageDrive::readWithHold(const std::vector<Place>& places) { readWithHold_ = places; }

void ImageDrive::readTogether(const std::vector<Place>& places) {
    if (places.size() < 2) return;
    auto s = session(places.front(), Mode::Read);
    if (!s) return;
    struct stat now {};
    if (::fstat(hold_.lockFd(), &now) != 0) return;
    if (FileStamp::of(now) != readAt_) readAhead_.clear();
    // mcopy copies several files into one host folder in one run, each
    // under its own name: two of one name are left to be read one by one.
    // Those read beside the listing are read already.
    std::vector<const ImageTree::Node*> nodes;
    std::vector<std::string> args;
    std::uint64_t bytes = 0;
    for (const Place& place : places) {
        auto node = folders_.existing(place);
        if (!node || (*node)->attributes.folder || (*node)->size > kMaxReadBytes || readAhead_.count((*node)->path)) continue;
        if (std::any_of(nodes.begin(), nodes.end(), [&](const ImageTree::Node* n) { return sameName(n->name, (*node)->name); }))
            continue;
        nodes.push_back(*node);
        args.push_back(mtoolsLookup((*node)->path));
        bytes += (*node)->size;
    }
    if (nodes.size() < 2) return;
    ImageStaging host;
    if (host.root().empty()) return;
    args.push_back(host.root().string() + "/");
    if (!hold_.run(ToolStep{"mcopy", std::move(args), "reading files", bytes}).ok()) return;
    struct stat st {};
    if (::fstat(hold_.lockFd(), &st) != 0) return;
    std::error_code ec;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(host.root(), ec)) {
        const std::string name = entry.path().filename().string();
        const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const ImageTree::Node* n) { return sameName(n->name, name); });
        if (node == nodes.end()) continue;
        // A file read short is read again on its own, which says why.
        std::optional<std::string> read = readHostFile(entry.path());
        if (read && read->size() == (*node)->size) readAhead_[(*node)->path] = std::move(*read);
    }
    readAt_ = FileStamp::of(st);
}

Result<std::string> ImageDrive::readNode(const Place& place, const ImageTree::Node& node) {
    if (auto ahead = readAhead_.find(node.path); ahead != readAhead_.end()) {
        struct stat st {};
        std::string bytes = std::move(ahead->second);
        readAhead_.erase(ahead);
        if (::fstat(hold_.lockFd(), &st) == 0 && FileStamp::of(st) == readAt_ && bytes.size() == node.size) return bytes;
    }
    const ToolStep read{"mtype", {mtoolsLookup(node.path)}, "reading a file", node.size};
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
    const ToolStep gone{program, {mtoolsLookup(path)}, "removing an entry"};
    ToolRun done = hold_.run(gone);
    if (!done.ok()) {
        folders_.reread(place);
        return toolError(place, gone, done);
    }
    folders_.tree().erase(path);
    folders_.noteOwnChange();
    return {};
}

Status ImageDrive::remove(const Place& place) {
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    auto node = folders_.existing(place);
    if (!node) return node.error();
    if (!(*node)->attributes.folder) return erase(place, "mdel", (*node)->path);
    if (Status read = folders_.listed(place, **node); !read) return read;
    if (!(*node)->children.empty()) return place.error(ErrorCode::NotEmpty, std::strerror(ENOTEMPTY));
    return erase(place, "mrd", (*node)->path);
}

Status ImageDrive::makeFolder(const Place& place) {
    auto s = session(place, Mode::Write);
    if (!s) return s.error();
    auto path = folders_.resolve(place, true);
    if (!path) return path.error();
    if (folders_.tree().find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    const ToolStep made{"mmd", {mtoolsNew(path->string())}, "making a folder"};
    ToolRun done = hold_.run(made);
    if (!done.ok()) {
        folders_.reread(place);
        return toolError(place, made, done);
    }
    folders_.tree().put(path->string(), Attributes{true, false, false, false, false});
    folders_.noteOwnChange();
    return {};
}

Status ImageDrive::rename(const Place& from, const Place& to) {
    auto s = session(from, Mode::Write);
    if (!s) return s.error();
    auto node = folders_.existing(from);
    if (!node) return node.error();
    const std::string source = (*node)->path;
    auto target = folders_.resolve(to, true);
    if (!target) return target.error();
    if (folders_.tree().find(target->string())) return to.error(ErrorCode::Exists, std::strerror(EEXIST));
    const ToolStep moved{"mmove", {mtoolsLookup(source), mtoolsNew(target->string())}, "renaming an entry"};
    const ToolRun done = hold_.run(moved);
    folders_.noteOwnChange();
    folders_.reread(from);  // a moved folder takes its whole tree along
    if (!done.ok()) return toolError(from, moved, done);
    return {};
}

}  // namespace vistrel::fs
