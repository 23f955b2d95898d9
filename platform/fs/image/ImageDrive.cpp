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
    prepared_ = false;
}


Result<ImageHold::Turn> ImageDrive::session(const Place& place, Mode mode, const std::vector<Place>& others) {
    auto t = hold_.turn(place, mode);
    if (!t) return t.error();
    if (Status fresh = folders_.refresh(place); !fresh) return fresh.error();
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







ImageDrive::Ahead ImageDrive::readAheadNow(bool forChanges, std::optional<FileStamp> known) const {
    Ahead ahead;
    ahead.locked = hold_.lockAhead(forChanges);
    if (ahead.locked.refused) return ahead;
    ahead.listed = folders_.readAhead(ahead.locked.diskFd, ahead.locked.stamp, known, forChanges);
    if (!forChanges) hold_.endAhead(ahead.locked);
    return ahead;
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

Status ImageDrive::hold() {
    if (std::optional<Error> refused = settleAhead(); refused && !hold_.disk().held()) return *refused;
    hold_.disk().settleAll();
    // Held already for another drive on the image, the image is this one's too; its own volume is looked at below.
    if (!hold_.disk().held()) {
        if (hold_.disk().inTurn())
            return Error{ErrorCode::IoError, "use disk image", hold_.image().string(), "it is in use by this program"};
        if (auto found = hold_.volume(); !found) return found.error();
        if (std::optional<Error> refused = useAhead(readAheadNow(true, folders_.known()))) return *refused;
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
    const FileStamp stamp = ahead.locked.stamp;
    // An operation's own turn says why it was refused, unless it holds.
    if (std::optional<Error> refused = hold_.keepAhead(std::move(ahead.locked))) return refused;
    folders_.take(std::move(ahead.listed), stamp);
    return std::nullopt;
}

std::vector<std::string> ImageDrive::takeNotices() {
    std::vector<std::string> notices = std::exchange(notices_, {});
    for (std::string& notice : hold_.disk().takeNotices()) notices.push_back(std::move(notice));
    return notices;
}


Status ImageDrive::flushCopies(const Place& place) {
    if (::fsync(hold_.diskFd()) != 0)
        return place.error(ErrorCode::IoError, "the disk image " + hold_.image().string() +
                                                   " could not be flushed, so the old file was left as it was: " +
                                                   std::strerror(errno));
    return {};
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
    const ToolStep change = ImageHold::step("mattrib",
                                 {flag(wanted.readOnly, 'r'), flag(wanted.hidden, 'h'), flag(wanted.system, 's'),
                                  flag(wanted.archive, 'a'), mtoolsLookup(path)},
                                 "setting attributes");
    ToolRun done = hold_.run(change);
    if (!done.ok()) {
        folders_.reread(place);
        return toolError(place, change, done);
    }
    folders_.tree().setAttributes(path, wanted);
    folders_.noteOwnChange();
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
    const ToolStep made = ImageHold::step("mmd", {mtoolsNew(path->string())}, "making a folder");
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
    const ToolStep moved = ImageHold::step("mmove", {mtoolsLookup(source), mtoolsNew(target->string())}, "renaming an entry");
    const ToolRun done = hold_.run(moved);
    folders_.noteOwnChange();
    folders_.reread(from);  // a moved folder takes its whole tree along
    if (!done.ok()) return toolError(from, moved, done);
    return {};
}

Status ImageDrive::createNow(const Place& place, const Source& source) {
    auto path = folders_.resolve(place, true);
    if (!path) return path.error();
    if (folders_.tree().find(path->string())) return place.error(ErrorCode::Exists, std::strerror(EEXIST));
    return replaceNow(place, source, false);
}

}  // namespace vistrel::fs
