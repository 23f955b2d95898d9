#pragma once
// A shortcut file of the Windows Startup folder: a small profile-format file.
//
//   [Shortcut]
//   Target=C:\Vistrel\Randomizer.exe
//   Arguments=
//   WorkingDirectory=C:\Vistrel\ (the target's folder)
//
// No Qt here: the log-on runner reads the same files.

#include <optional>
#include <string>

namespace vistrel {

struct ShellLink {
    std::string target;            // a Windows path
    std::string arguments;         // split on spaces when started; no shell
    std::string workingDirectory;  // a Windows path
};

// A shortcut that starts target with arguments in the target's own folder.
ShellLink shellLinkTo(const std::string& target, const std::string& arguments);

std::string shellLinkText(const ShellLink& link);
std::optional<ShellLink> parseShellLink(const std::string& text);

}  // namespace vistrel
