#pragma once
// Opens a web address, a mail address or a file with the program the desktop
// associates with it. No shell and no command line are involved.

#include <optional>
#include <string>

#include "platform/fs/FileSystem.h"

namespace vistrel {

// target: "http://...", "https://...", "mailto:..." or a Windows path.
// Nothing when it was handed to a program; otherwise why not.
std::optional<std::string> OpenDocument(const fs::FileSystem& fs, const std::string& target);

}  // namespace vistrel
