/*
 * Keeps one set of Originals per place as an index file that names screens by the hash of their
 * content, in a folder all places share. write puts the screens down first, then the index that
 * names them, and last removes the screens that no index it has read names, all under one lock.
 * read takes no lock; it follows the index to the screens and checks each against its hash. Both
 * sides use formatScreen and parseScreen for a screen's text, so a change to that form touches
 * these files as well as the install history.
 */
#include "library/state/OriginalsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "library/state/ContentHash.h"
#include "library/state/InstallState.h"
#include "library/state/StateText.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel {

namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view kHeader = "vistrel-originals 1";

fs::Error failure(const char* operation, const stdfs::path& path, int err) {
    return fs::hostError(err, operation, path.string());
}

fs::Error damaged(const stdfs::path& path, const std::string& what) {
    return fs::Error{fs::ErrorCode::IoError, "read", path.string(), what};
}

// The screens every index of the store still names.
std::unordered_set<std::string> screensNamed(const stdfs::path& folder) {
    // Goes over the index files of all places, not just this one, because a screen may be shared.
    // Lines are not told apart by key: the header has no tab, and the value of a place line does
    // not parse as a kept screen.
    std::unordered_set<std::string> named;
    std::error_code ec;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".txt") continue;
        const std::optional<std::string> text = fs::readHostFile(entry.path());
        if (!text) continue;
        for (std::size_t start = 0; start < text->size();) {
            // A last line without a newline is still read: stop becomes the size, and start then
            // passes the end and ends the loop.
            const std::size_t stop = std::min(text->find('\n', start), text->size());
            const std::string_view line = std::string_view(*text).substr(start, stop - start);
            start = stop + 1;
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            const auto screen = parseScreen(line.substr(tab + 1));
            if (screen && screen->kind == ScreenBefore::Kind::Kept) named.insert(screen->hash);
        }
    }
    return named;
}

}  // namespace

OriginalsStore::OriginalsStore(stdfs::path stateHome, std::string place)
    : folder_(stateHome / "vistrel" / "originals"), place_(std::move(place)) {}

// The name rests on place_ alone, as the first 16 of the hash's 64 digits. If the wording of the
// place changes, the Originals kept under the old wording are no longer found.
stdfs::path OriginalsStore::indexFile() const { return folder_ / (contentHash(place_).substr(0, 16) + ".txt"); }

fs::Result<std::optional<KeptOriginals>> OriginalsStore::read() const {
    const stdfs::path index = indexFile();
    const std::optional<std::string> text = fs::readHostFile(index);
    if (!text) {
        // Only a missing index means that nothing is kept; other failures to read it are errors.
        if (errno == ENOENT) return std::optional<KeptOriginals>();
        return failure("read", index, errno);
    }
    KeptOriginals kept;
    // Tells a slot whose line says "none" from one that has no line at all, as both leave
    // kept.screens empty.
    std::array<bool, kSlotCount> seen{};
    bool first = true;
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t stop = text->find('\n', start);
        if (stop == std::string::npos) return damaged(index, "the file is cut short");
        const std::string_view line = std::string_view(*text).substr(start, stop - start);
        start = stop + 1;
        if (first) {
            if (line != kHeader) return damaged(index, "it is no index of kept Originals");
            first = false;
            continue;
        }
        const std::size_t tab = line.find('\t');
        const std::string_view key = line.substr(0, tab);
        if (tab == std::string_view::npos) return damaged(index, "a line holds no value");
        // Written for people; it is not compared with place_.
        if (key == "place") continue;
        int slot = -1;
        for (int s = 0; s < kSlotCount; ++s)
            if (key == kScreenSlots[s].fileName) slot = s;
        const auto screen = parseScreen(line.substr(tab + 1));
        // Refuses an unknown key, a slot named twice and text that is no screen. "-" is refused
        // too, since an index has to say of each slot either what it held or that it held nothing.
        if (slot < 0 || seen[slot] || !screen || screen->kind == ScreenBefore::Kind::NotKept)
            return damaged(index, "a line names no screen");
        seen[slot] = true;
        if (screen->kind == ScreenBefore::Kind::Absent) continue;
        const stdfs::path file = folder_ / "screens" / screen->hash;
        std::optional<std::string> bytes = fs::readHostFile(file);
        if (!bytes) return failure("read", file, errno);
        // The name is the hash of the content, so hashing the bytes again shows a copy that was
        // changed or cut.
        if (contentHash(*bytes) != screen->hash) return damaged(file, "the kept copy is damaged");
        kept.screens[slot] = std::move(*bytes);
        kept.attributes[slot] = screen->attributes;
    }
    for (bool slot : seen)
        if (!slot) return damaged(index, "it does not name all three screens");
    return std::optional<KeptOriginals>(std::move(kept));
}

fs::Status OriginalsStore::write(const KeptOriginals& originals) const {
    const stdfs::path screens = folder_ / "screens";
    std::error_code ec;
    stdfs::create_directories(screens, ec);
    if (ec) return failure("make folder", screens, ec.value());
    // Held while screens are added and cleared, so that one library's write
    // never clears a screen another's is about to name. Writes take moments.
    const stdfs::path lockFile = folder_ / "lock";
    const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) return failure("open", lockFile, errno);
    // Closing the descriptor lets go of the lock, so each return below releases it, the failing
    // ones too.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    // Waits without a time limit; a signal that interrupts the wait only starts it again.
    while (::flock(lock, LOCK_EX) != 0)
        if (errno != EINTR) return failure("lock", lockFile, errno);
    std::string text = std::string(kHeader) + "\nplace\t" + escapeText(place_, "\t") + "\n";
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ScreenBefore screen;
        screen.kind = ScreenBefore::Kind::Absent;
        if (const auto& bytes = originals.screens[slot]) {
            screen.kind = ScreenBefore::Kind::Kept;
            screen.hash = contentHash(*bytes);
            screen.attributes = originals.attributes[slot];
            screen.attributes.folder = false;
            const stdfs::path file = screens / screen.hash;
            // Equal content has an equal name, so a file of the right size is taken as already
            // kept and not written again. For a missing file file_size sets ec, which leads to the
            // write.
            if (stdfs::file_size(file, ec) != bytes->size() || ec)
                if (int err = fs::writeWholeFile(file, *bytes); err != 0) return failure("keep a copy in", file, err);
        }
        // An absent screen gets its line as well, "none", because read wants each slot named
        // exactly once.
        text += slotFile(slot) + "\t" + formatScreen(screen) + "\n";
    }
    // Comes after the screens: if one of them cannot be written, the function has returned and the
    // former index still stands.
    const stdfs::path index = indexFile();
    if (int err = fs::writeWholeFile(index, text); err != 0) return failure("write", index, err);
    // What no index names any more goes; a failure here loses nothing.
    const std::unordered_set<std::string> named = screensNamed(folder_);
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(screens, ec)) {
        const std::string name = entry.path().filename().string();
        // Only names in the form of a hash are removed; other files in the folder stay.
        if (isContentHash(name) && !named.count(name)) stdfs::remove(entry.path(), ec);
    }
    return {};
}

}  // namespace vistrel
