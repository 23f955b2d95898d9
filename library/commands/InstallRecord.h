#pragma once
// The record every install leaves: the screens it is about to replace are
// read first, and once it has run, the history gets an entry (time, what did
// it, the set, how it went) and the replaced screens are kept for an undo.
// The state is held against other programs from the reading to the record,
// so that two installs at once each record what they really replaced.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/commands/Failure.h"
#include "library/commands/Install.h"
#include "library/state/InstallState.h"
#include "library/state/StateFolder.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

// The installed screens as they are: each one's bytes (nothing for a screen
// that is not there) and what an undo needs of it.
struct InstalledNow {
    std::array<std::optional<std::string>, kSlotCount> bytes;
    ScreensBefore screens;  // NotKept for one that could not be read
};
InstalledNow readInstalledNow(const fs::FileSystem& fs, const ProgramValues& values);

// The outcome of an install by its slots, and what went wrong in a few words.
InstallOutcome outcomeOf(const InstallReport& report);
std::string noteOf(const InstallReport& report);

// "Sun\" and "G\Moon\" are recorded as "Sun" and "G\Moon".
std::string recordedName(const std::string& key);

class InstallRecorder {
public:
    // Opens the state of the library and drive of values and reads the
    // installed screens; call it right before the install.
    InstallRecorder(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome);

    // The state as opened, for a draw that reads and moves the round; nothing
    // when it could not be opened.
    InstallState* state() { return folder_ ? &folder_.value().state : nullptr; }

    // Adds the entry for the install that has run, keeps what it replaced,
    // and writes the state. What could not be done, and a damaged state file
    // that was set aside, each as a failure to tell.
    Failures record(const std::string& by, const std::string& set, InstallOutcome outcome, const std::string& note);
    Failures record(const std::string& by, const std::string& set, const InstallReport& report) {
        return record(by, set, outcomeOf(report), noteOf(report));
    }

private:
    fs::Result<StateFolder> folder_;
    InstalledNow before_;
};

// The failure of a history that could not be kept, in words.
Failure unrecorded(const fs::Error& error);

}  // namespace vistrel
