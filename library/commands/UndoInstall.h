#pragma once
// Undo: the three installed screens put back exactly as they were before the
// last install (bytes and attributes; a screen that was not there is removed
// again), from the copies its record kept. Each undo goes one install
// further back, as far as the history keeps what they replaced; an install
// that changed nothing is passed over. The undo is recorded too.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

struct UndoReport {
    std::optional<Failure> refused;     // nothing was undone, and why
    std::optional<HistoryEntry> undone;  // the install whose screens came back
    enum class Slot { Unchanged, PutBack, Removed };
    std::array<Slot, kSlotCount> screens{};
    std::array<std::optional<Failure>, kSlotCount> failures;
    Failures unrecorded;  // the history could not be kept, or was found damaged
};

UndoReport undoInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                       const std::string& by);

// Whether the history holds an install an undo can work on.
bool canUndo(const fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome);

}  // namespace vistrel
