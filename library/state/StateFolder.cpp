/*
 * Keeps the install history of one library and drive in a folder of its own, under a lock held as
 * long as the StateFolder lives. open takes the lock and loads state; the caller then stores
 * screens with keep, adds entries that name them to state, and calls save. save first trims what
 * the history keeps, then writes the state, and only then deletes screens that no entry names.
 * peek reads the same file without the lock and creates nothing.
 */
#include "library/state/StateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "library/state/ContentHash.h"
#include "platform/fs/HostErrors.h"
#include "platform/fs/host/HostRead.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel {

namespace {

namespace stdfs = std::filesystem;

// Another program's install takes a few seconds at most, even on a disk
// image (whose own turns wait as long); one that holds the folder far longer
// has hung, and nothing should wait on it for ever.
constexpr auto kLockPatience = std::chrono::seconds(30);

fs::Error failure(const char* operation, const stdfs::path& path, int err) {
    return fs::hostError(err, operation, path.string());
}

// Which library and drive: where each lies, read through the mounts. A
// drive that no folder is mapped to is named as written: its installs are
// refused and said so, and the history still records them.
fs::Result<std::string> placeText(const fs::FileSystem& fs, const ProgramValues& values) {
    // This text is hashed into the folder's name, so a change to its wording or order gives each
    // library a new folder and an empty history.
    std::string text;
    const std::pair<const char*, const std::string*> places[] = {
        {"Library", &values.LibraryRoot}, {"Boot drive", &values.BootRoot}, {"Windows folder", &values.WinDir}};
    for (const auto& [name, path] : places) {
        auto location = fs.locationOf(*path);
        // Only a path that is not mapped is let through, as "Boot drive: unmapped " and the path;
        // other errors leave the place unknown.
        if (!location && location.error().code != fs::ErrorCode::NotMapped) return location.error();
        text += std::string(name) + ": " + (location ? *location : "unmapped " + *path) + "\n";
    }
    return text;
}

fs::Result<int> lockFolder(const stdfs::path& folder) {
    const stdfs::path file = folder / "lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return failure("open", file, errno);
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    // flock has no time limit of its own, so the lock is tried without blocking every 5
    // milliseconds until the patience runs out.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            // Taken before close, which may set errno itself. EWOULDBLOCK becomes EBUSY, to tell a
            // lock held by another from a failure of the call.
            const int err = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            return fs::Error{fs::ErrorCode::IoError, "use", folder.string(),
                             err == EBUSY ? "another Vistrel program has held it for too long" : std::strerror(err)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fd;
}

stdfs::path folderOf(const std::string& place, const stdfs::path& stateHome) {
    return stateHome / "vistrel" / contentHash(place).substr(0, 16);
}

}  // namespace

// Nothing means that the history could not be read or is damaged; a missing file gives an empty
// history, as for a library with no installs yet.
std::optional<InstallState> StateFolder::peek(const fs::FileSystem& fs, const ProgramValues& values,
                                              const stdfs::path& stateHome) {
    auto place = placeText(fs, values);
    if (!place) return std::nullopt;
    const std::optional<std::string> text = fs::readHostFile(folderOf(*place, stateHome) / "state.txt");
    if (!text) return errno == ENOENT ? std::optional<InstallState>(InstallState{}) : std::nullopt;
    return parseState(*text);
}

fs::Result<StateFolder> StateFolder::open(const fs::FileSystem& fs, const ProgramValues& values,
                                          const stdfs::path& stateHome) {
    auto place = placeText(fs, values);
    if (!place) return place.error();
    const stdfs::path folder = folderOf(*place, stateHome);
    std::error_code ec;
    stdfs::create_directories(folder / "screens", ec);
    if (ec) return failure("make folder", folder / "screens", ec.value());
    auto lock = lockFolder(folder);
    if (!lock) return lock.error();
    // Owns the descriptor from here on, so the returns below that fail let go of the lock as well.
    StateFolder opened(folder, *lock);

    // Tells a person which library the folder with the hashed name belongs to. It is written once,
    // as a different place would have a different folder.
    const stdfs::path placeFile = folder / "place.txt";
    if (!stdfs::exists(placeFile, ec)) {
        if (int err = fs::writeWholeFile(placeFile, *place); err != 0) return failure("write", placeFile, err);
    }

    const stdfs::path file = opened.stateFile();
    const std::optional<std::string> text = fs::readHostFile(file);
    if (!text) {
        if (errno == ENOENT) return opened;
        return failure("read", file, errno);
    }
    if (auto state = parseState(*text)) {
        opened.state = std::move(*state);
        return opened;
    }
    // Kept for a person to look at; the next save begins a new one.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const stdfs::path aside =
        folder / ("state-damaged-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + ".txt");
    // If the rename fails, open fails too; otherwise the next save would write over the damaged
    // file.
    stdfs::rename(file, aside, ec);
    if (ec) return failure("set aside", file, ec.value());
    opened.setAside = "The history of installs " + file.string() + " was damaged. It was set aside as " +
                      aside.string() + ", and a new history was begun.";
    return opened;
}

// Takes the descriptor and leaves -1 behind, so that the destructor of the moved-from object does
// not close it and drop the lock early.
StateFolder::StateFolder(StateFolder&& other) noexcept
    : state(std::move(other.state)),
      setAside(std::move(other.setAside)),
      folder_(std::move(other.folder_)),
      lock_(std::exchange(other.lock_, -1)),
      writes_(std::move(other.writes_)),
      screenWrites_(std::move(other.screenWrites_)) {}

StateFolder::~StateFolder() {
    if (lock_ >= 0) ::close(lock_);  // closing lets go of the lock
}

// Call it before save, and have an entry in state name the hash by then: save deletes screens that
// no entry names.
fs::Status StateFolder::keep(const std::string& hash, std::string_view bytes) {
    const stdfs::path file = screenFile(hash);
    std::error_code ec;
    // The hash names the content, so a file of the right size is taken as already kept. ec has to
    // be asked too, as file_size gives its largest value on an error.
    if (stdfs::file_size(file, ec) == bytes.size() && !ec) return {};
    if (int err = screenWrites_.write(hash, bytes); err != 0) return failure("keep a copy in", file, err);
    return {};
}

fs::Result<std::string> StateFolder::kept(const std::string& hash) const {
    const stdfs::path file = screenFile(hash);
    std::optional<std::string> bytes = fs::readHostFile(file);
    if (!bytes) return failure("read", file, errno);
    // Hashing again keeps a damaged copy from being put back as the user's screen.
    if (contentHash(*bytes) != hash)
        return fs::Error{fs::ErrorCode::IoError, "read", file.string(), "the kept copy is damaged"};
    return std::move(*bytes);
}

void StateFolder::bound() {
    std::vector<HistoryEntry>& history = state.history;
    // With 305 entries the oldest 5 go, and their screens with them unless a newer entry names the
    // same ones.
    if (history.size() > kHistoryLimit) history.erase(history.begin(), history.end() - kHistoryLimit);

    // Newest first: the installs an undo can reach, and the undos since the
    // last install that a redo can reach, keep what they replaced, as many
    // as the bounds allow; the others let it go.
    std::size_t undoable = 0;
    std::uint64_t bytes = 0;
    // Hashes already paid for by newer entries: a screen they share with an older one adds nothing
    // to its cost.
    std::unordered_set<std::string> counted;
    bool redoable = true;
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        const bool undo = it->action == InstallAction::Undo;
        // An undo older than this install can no longer be redone, as redoTarget stops at an
        // install that did not fail.
        if (it->action == InstallAction::Install && it->outcome != InstallOutcome::Failed) redoable = false;
        // Undos do not use up the undo limit; they are kept for as long as a redo can reach them.
        // Entries already undone are not reversible and let their screens go.
        bool keepIt = it->reversible() && (undo ? redoable : undoable < kUndoLimit);
        std::uint64_t more = 0;
        std::vector<std::string> added;
        std::vector<ScreenBefore*> kept;
        for (ScreenBefore& screen : it->before) kept.push_back(&screen);
        if (it->extra) kept.push_back(&it->extra->before);
        for (const ScreenBefore* screen : kept) {
            if (!keepIt || screen->kind != ScreenBefore::Kind::Kept || counted.count(screen->hash)) continue;
            std::error_code ec;
            const std::uintmax_t size = stdfs::file_size(screenFile(screen->hash), ec);
            // A screen missing from the store makes the whole entry impossible to put back, so its
            // other screens are let go as well.
            keepIt = !ec;
            more += size;
            added.push_back(screen->hash);
        }
        // An entry that does not fit adds nothing to bytes or counted, so a smaller, older one may
        // still fit.
        if (keepIt && bytes + more <= kKeptScreenBytes) {
            undoable += undo ? 0 : 1;
            bytes += more;
            counted.insert(added.begin(), added.end());
            continue;
        }
        // Back to NotKept, so that keptWhole is false for the entry and save finds no hash to hold
        // on to. Its time, set and outcome stay in the history.
        for (ScreenBefore* screen : kept) *screen = ScreenBefore{};
    }
}

// The order matters. A failed write returns before anything is deleted, so the former state file
// still finds its screens, and a cut after the write leaves at most some files too many for a
// later save to clear.
fs::Status StateFolder::save() {
    bound();
    // The screens kept are on disk before a state that names them can be.
    screenWrites_.sync();
    const stdfs::path file = stateFile();
    if (int err = writes_.write(file.filename().string(), formatState(state)); err != 0)
        return failure("write", file, err);
    writes_.sync();

    // Collected after bound, so the screens it let go are missing here and are removed below,
    // unless another entry still names them.
    std::unordered_set<std::string> needed;
    for (const HistoryEntry& entry : state.history) {
        for (const ScreenBefore& screen : entry.before)
            if (screen.kind == ScreenBefore::Kind::Kept) needed.insert(screen.hash);
        if (entry.extra && entry.extra->before.kind == ScreenBefore::Kind::Kept) needed.insert(entry.extra->before.hash);
    }
    std::error_code ec;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder_ / "screens", ec)) {
        const std::string name = entry.path().filename().string();
        // What no entry needs, and what a write cut short left.
        if ((isContentHash(name) && !needed.count(name)) || FolderWrites::temporary(name)) stdfs::remove(entry.path(), ec);
    }
    return {};
}

}  // namespace vistrel
