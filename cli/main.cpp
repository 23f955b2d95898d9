// vistrel: Vistrel's screens and library from the command line. Reads the
// global options, then runs one command of the table in Commands.cpp.

#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/process/Process.h"
#include "platform/shell/UnexpectedFailure.h"

namespace {

using namespace vistrel::cli;

// "name ARGUMENTS", or the name alone for a command that takes none.
std::string usageLine(const Command& command) {
    std::string line(command.name);
    if (!command.synopsis.empty()) line += ' ' + std::string(command.synopsis);
    return line;
}

void printHelp(std::ostream& out) {
    out << "Usage: vistrel [--help | --version] COMMAND [ARGUMENTS]\n\n"
           "Looks after the screens Windows 95 shows while it starts and shuts down.\n\n"
           "Commands:\n";
    for (const Command& command : commands()) {
        out << "  " << usageLine(command) << "\n      " << command.summary << '\n';
    }
    out << "\nOptions:\n"
           "  --help          show this help and end\n"
           "  --version       show the version and end\n"
           "  --library DIR   the library the commands work on; the current folder\n"
           "                  when not given\n\n"
           "'vistrel COMMAND --help' tells more about one command.\n";
}

void printCommandHelp(std::ostream& out, const Command& command) {
    out << "Usage: vistrel " << usageLine(command) << "\n\n"
        << command.summary << ".\n\n"
        << command.details;
}

int usage(std::ostream& err, const std::string& message) {
    err << "vistrel: " << message << "\nTry 'vistrel --help'.\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    vistrel::process::restoreChildSignals();  // how each program we start ends must be known
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::size_t next = 0;
    std::string library;
    for (; next < args.size() && args[next].starts_with('-'); ++next) {
        const std::string& option = args[next];
        if (option == "--library" || option.starts_with("--library=")) {
            if (option != "--library")
                library = option.substr(std::string_view("--library=").size());
            else if (next + 1 < args.size())
                library = args[++next];
            if (library.empty()) return usage(std::cerr, "option '--library' needs a folder");
            continue;
        }
        if (option == "--help" || option == "-h") {
            printHelp(std::cout);
            return kExitOk;
        }
        if (option == "--version") {
            std::cout << "vistrel " << VISTREL_VERSION << '\n';
            return kExitOk;
        }
        return usage(std::cerr, "unknown option '" + option + "'");
    }
    if (next == args.size()) return usage(std::cerr, "no command given");

    const Command* command = findCommand(args[next]);
    if (!command) return usage(std::cerr, "unknown command '" + args[next] + "'");
    const std::span<const std::string> rest(args.begin() + std::ptrdiff_t(next) + 1, args.end());
    if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h")) {
        printCommandHelp(std::cout, *command);
        return kExitOk;
    }
    const int status = vistrel::runReportingFailures(
        [&] { return command->run(Invocation{rest, std::cout, std::cerr, library}); },
        [&](const std::string& reason) { std::cerr << "vistrel " << command->name << ": " << reason << '\n'; },
        int(kExitFailure));
    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    if (!std::cout.flush()) {
        std::cerr << "vistrel: the output could not be written\n";
        return kExitFailure;
    }
    return status;
}
