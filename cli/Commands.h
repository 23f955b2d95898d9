#pragma once
// The commands of the vistrel program: one table that main() dispatches
// through. Each group of commands lives in a file of its own
// (ScreenCommands.cpp, LibraryCommands.cpp, ...) and adds its rows to the table in Commands.cpp.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace vistrel::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,  // the command ran and something failed or did not pass
    kExitUsage = 2,    // bad usage: nothing was done
};

// What a command is run with: its own arguments (the command name left out),
// where its output and errors go, and the library of --library ("" for the
// working directory).
struct Invocation {
    std::span<const std::string> args;
    std::ostream& out;
    std::ostream& err;
    std::string library = {};
};

struct Command {
    std::string_view name;
    std::string_view synopsis;  // the arguments, "FILE..."
    std::string_view summary;   // one line for vistrel --help
    std::string_view details;   // the rest of vistrel COMMAND --help
    int (*run)(const Invocation&);
};

std::span<const Command> commands();
const Command* findCommand(std::string_view name);

// Reports bad usage of a command on err, with the hint to its help; returns kExitUsage.
int usageError(const Invocation& call, std::string_view command, const std::string& message);

}  // namespace vistrel::cli
