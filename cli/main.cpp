// vistrel: Vistrel's screens and library from the command line. Reads the
// global options, then runs one command of the table in Commands.cpp.

#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/fs/ShownText.h"
#include "platform/process/Process.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/UnexpectedFailure.h"

namespace {

using namespace vistrel;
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
           "  --library DIR   the library the commands work on; when not given,\n"
           "                  Vistrel's own library, the one the applications menu\n"
           "                  opens\n\n"
           "'vistrel COMMAND --help' tells more about one command.\n";
}

void printCommandHelp(std::ostream& out, const Command& command) {
    out << "Usage: vistrel " << usageLine(command) << "\n\n"
        << command.summary << ".\n\n"
        << command.details;
}

int usage(std::ostream& err, const std::string& message) {
    err << "vistrel: " << vistrel::fs::escapedText(message) << "\nTry 'vistrel --help'.\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    vistrel::process::restoreChildSignals();  // how each program we start ends must be known
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The options before the command; the command reads the rest.
    const CommandLine line =
        parseArguments(args, {{{"--help", "-h"}}, {{"--version"}}, {{"--library"}, true}}, /*stopAtOperand=*/true);
    // Each option in its turn, as far as they could be read, then what could not.
    std::string library;
    for (const auto& [option, value] : line.options) {
        if (option == "--library") {
            library = value;
            if (library.empty()) return usage(std::cerr, "option '--library' needs a folder");
        } else if (option == "--help") {
            printHelp(std::cout);
            return kExitOk;
        } else {
            std::cout << "vistrel " << VISTREL_VERSION << '\n';
            return kExitOk;
        }
    }
    if (line.problem.kind == UsageProblem::Kind::NeedsValue) return usage(std::cerr, "option '--library' needs a folder");
    if (line.problem) return usage(std::cerr, "unknown option '" + line.problem.argument + "'");
    if (line.operands.empty()) return usage(std::cerr, "no command given");

    const Command* command = findCommand(line.operands.front());
    if (!command) return usage(std::cerr, "unknown command '" + line.operands.front() + "'");
    const std::span<const std::string> rest(line.operands.begin() + 1, line.operands.end());
    if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h")) {
        printCommandHelp(std::cout, *command);
        return kExitOk;
    }
    const int status = vistrel::runReportingFailures(
        [&] { return command->run(Invocation{rest, std::cout, std::cerr, library}); },
        [&](const std::string& reason) {
            std::cerr << "vistrel " << command->name << ": " << vistrel::fs::escapedText(reason) << '\n';
        },
        int(kExitFailure));
    // Output that could not be written (a full disk, a closed pipe) is a failure too.
    if (!std::cout.flush()) {
        std::cerr << "vistrel: the output could not be written\n";
        return kExitFailure;
    }
    return status;
}
