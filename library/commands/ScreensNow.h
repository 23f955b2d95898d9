#pragma once
// The installed screens as they are at the start of a change: each one's
// bytes and attributes, what the Originals are saved from and what an undo
// puts back.

#include <array>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "library/state/InstallState.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

struct ScreensNow {
    std::array<std::optional<std::string>, kSlotCount> bytes;  // nothing for a screen not there
    ScreensBefore screens;  // Absent, or Kept with its hash and attributes; NotKept for one unread
    // Why a screen that is there could not be read (too large, a folder in
    // its place, a read error); nothing when every screen was read.
    std::optional<Failure> unreadable;
};

ScreensNow readScreensNow(const fs::FileSystem& fs, const ProgramValues& values);

// A file beside the screens that a change writes too (MSDOS.SYS), as it is
// now: its bytes, and what the history records of it (Absent, or Kept with
// its hash and attributes); why it could not be read, when it could not.
struct FileNow {
    std::optional<std::string> bytes;
    ScreenBefore before;
    std::optional<fs::Error> unreadable;
};

FileNow readFileNow(const fs::FileSystem& fs, const std::string& path);

}  // namespace vistrel
