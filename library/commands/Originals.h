#pragma once
// The Originals set: saved from the installed screens at the first start, and
// remade from the screens the selected set shows ("New Logo Settings").

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "library/ProgramValues.h"
#include "library/ScreenSlots.h"
#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

inline constexpr const char* kSaveOriginalsNotice = "Your current screen settings will be saved as your original set.";
inline constexpr const char* kRemakeOriginalsQuestion =
    "Are you sure you want to copy your New Logo Settings into your Originals set?";

// Whether the library holds its Originals folder.
bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values);

// What a program found of the installed screens as it started on them.
struct InstalledScreens {
    std::array<bool, kSlotCount> found{};  // there as a plain or hidden file, and so made plain
    Failures failures;                     // what could not be saved as the Originals
};

// The first step of every program that installs screens, in the order logo
// starts with: each installed screen there as a plain or hidden file is made
// a plain, writable file (one marked system is not found and keeps its
// attributes; a drive that refuses keeps them as they are). Then, when the
// library has no Originals folder, announce() is called and the Originals
// are made from the installed screens that are plain files now. A folder that
// cannot be made stops the saving; a screen that cannot be copied is told and
// the others are still copied.
InstalledScreens prepareInstalledScreens(fs::FileSystem& fs, const ProgramValues& values,
                                         const std::function<void()>& announce);

// Why the installed screen of slot must stay as it is: it carries the system
// attribute and the Originals hold no copy of it, so replacing or deleting it
// would lose it, and Windows' own copy refuses such a target. Nothing when it
// may be replaced.
std::optional<std::string> keepUnsavedSystemScreen(const fs::FileSystem& fs, const ProgramValues& values, int slot);

// Makes the Originals folder, empty.
std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values);

// Copies NewLogoPath, NewLogowPath and NewLogosPath over the Originals'
// screens, each only when it names an existing file that is not already the
// Originals' own. Nothing is written through a link.
std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values);

}  // namespace vistrel
