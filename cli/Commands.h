#pragma once
// The commands of the vistrel program: one table that main() dispatches
// through, and how a command reads its arguments. Each command lives in a
// file of its own (ListCommand.cpp, ...; check and convert in
// ScreenCommands.cpp), is declared in LibraryCommands.h or ScreenCommands.h,
// and has its row in the table in Commands.cpp.

#include <cstddef>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/CommandLine.h"

namespace vistrel::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,  // the command ran and something failed or did not pass
    kExitUsage = 2,    // bad usage: nothing was done
};

// What a command is run with: its own arguments (the command name left out),
// where its output and errors go, and the library of --library ("" for
// Vistrel's own library, the one the desktop's menu opens).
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

// What a command's arguments may hold: flags, options with a value ("--group
// G" or "--group=G") and a number of plain arguments; "--" ends the options.
struct Syntax {
    std::string_view command;
    std::vector<std::string_view> flags;
    std::vector<std::string_view> valued;
    std::size_t minArgs = 0, maxArgs = 0;
    std::string_view missing;  // the usage error when too few are given
};
inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// A problem with the options in the words of every command: "unknown option
// '--x=1'", "option '--group' needs a value". Returns kExitUsage.
int usageProblem(const Invocation& call, std::string_view command, const UsageProblem& problem);

// The arguments by the syntax; nullopt after bad usage was told, with status
// kExitUsage.
std::optional<CommandLine> readArguments(const Invocation& call, const Syntax& syntax, int& status);

}  // namespace vistrel::cli
