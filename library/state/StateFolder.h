#pragma once
// Where Vistrel keeps what it remembers for one library and one drive:
// $XDG_STATE_HOME/vistrel/ID, ID named after where the library, the boot
// drive's root and the Windows folder lie, so that another library or drive
// never mixes its history with this one. It holds state.txt (the history and
// the round, InstallState), screens/ (the screens installs replaced, and the
// MSDOS.SYS a change of the start-up screen's switch replaced, each kept once
// under its content's name) and place.txt (which library and
// drive, for a person who looks). Opening it waits for, then holds, the use
// of it against every other program until it is closed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "library/ProgramValues.h"
#include "library/state/FolderWrites.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/Result.h"

namespace vistrel {

// How many bytes the kept screens may take: the oldest installs stop being
// undoable first.
inline constexpr std::uint64_t kKeptScreenBytes = std::uint64_t(32) << 20;

class StateFolder {
public:
    // The folder of the library and drive of values below stateHome, made
    // when missing, and its state read. A damaged state file is set aside
    // (setAside tells where) and the state begins afresh.
    static fs::Result<StateFolder> open(const fs::FileSystem& fs, const ProgramValues& values,
                                        const std::filesystem::path& stateHome);

    // The state as it is, read without waiting or changing anything; nothing
    // when it cannot be read or is damaged.
    static std::optional<InstallState> peek(const fs::FileSystem& fs, const ProgramValues& values,
                                            const std::filesystem::path& stateHome);

    StateFolder(StateFolder&& other) noexcept;
    StateFolder& operator=(StateFolder&&) = delete;
    ~StateFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path stateFile() const { return folder_ / "state.txt"; }

    InstallState state;
    std::optional<std::string> setAside;  // the damaged file set aside, in words

    // Keeps bytes under hash (their contentHash) unless they are kept already;
    // on disk, whole, once the next save() returns.
    fs::Status keep(const std::string& hash, std::string_view bytes);
    // The bytes kept under hash, checked against it.
    fs::Result<std::string> kept(const std::string& hash) const;

    // Bounds the history and the screens kept for undo, writes the state
    // whole and removes the kept screens no entry needs any more. The state
    // and every screen kept before it are on disk when it returns.
    fs::Status save();

private:
    StateFolder(std::filesystem::path folder, int lock)
        : folder_(std::move(folder)), lock_(lock), writes_(folder_), screenWrites_(folder_ / "screens") {}
    std::filesystem::path screenFile(const std::string& hash) const { return folder_ / "screens" / hash; }
    void bound();

    std::filesystem::path folder_;
    int lock_ = -1;
    FolderWrites writes_, screenWrites_;
};

}  // namespace vistrel
