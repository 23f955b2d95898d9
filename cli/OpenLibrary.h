#pragma once
// The library a command works on: the folder --library names, else
// Vistrel's own library, the one the desktop's menu opens (made on first
// use). It becomes the working directory, as the windows keep it, and the
// program-wide values are fixed from it as logo fixes them.

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "cli/Commands.h"
#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

struct Library {
    fs::FileSystem fs = fs::FileSystem::fromEnvironment();
    ProgramValues values;
    std::filesystem::path stateHome = fs::Environment::fromProcess().stateHome;  // the history's home
    // What a drive did on its own (a disk image repaired) is told once the command is done.
    ~Library() {
        for (const std::string& notice : fs.takeNotices()) std::cerr << "vistrel: " << fs::shownPath(notice) << '\n';
    }
};

// False after a library that cannot be used was told on err.
bool openLibrary(const Invocation& call, std::string_view command, Library& library);

// A command that goes on without the library's settings (its logo.ini
// cannot be read) says so on err, once, with the reason.
void tellUnreadableSettings(const Invocation& call, std::string_view command, const Library& library);

// The arguments by the syntax and the library opened; nullopt after bad usage
// or a library that cannot be used was told, with the status to exit with.
std::optional<CommandLine> start(const Invocation& call, const Syntax& syntax, Library& library, int& status);

}  // namespace vistrel::cli
