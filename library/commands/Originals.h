#pragma once
// The Originals set: saved from the installed screens at the first start, and
// remade from the screens the selected set shows ("New Logo Settings").

#include <optional>

#include "library/ProgramValues.h"
#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"

namespace vistrel {

inline constexpr const char* kSaveOriginalsNotice = "Your current screen settings will be saved as your original set.";
inline constexpr const char* kRemakeOriginalsQuestion =
    "Are you sure you want to copy your New Logo Settings into your Originals set?";

// Whether the library holds its Originals folder.
bool hasOriginals(const fs::FileSystem& fs, const ProgramValues& values);

// Makes the Originals folder and copies into it each installed screen that
// is a plain file. A folder that cannot be made stops it; a screen that
// cannot be copied is told and the others are still copied.
Failures saveOriginals(fs::FileSystem& fs, const ProgramValues& values);

// Makes the Originals folder, empty.
std::optional<Failure> makeOriginalsFolder(fs::FileSystem& fs, const ProgramValues& values);

// Copies NewLogoPath, NewLogowPath and NewLogosPath over the Originals'
// screens, each only when it names an existing file that is not already the
// Originals' own. Nothing is written through a link.
std::optional<Failure> remakeOriginals(fs::FileSystem& fs, ProgramValues& values);

}  // namespace vistrel
