/*
 * Holds the table of subcommands and the argument handling they share. A command is looked up by
 * name with findCommand; its handler can then pass its Invocation and a Syntax to readArguments,
 * as check does, and gets back either the parsed line or an exit status to return. Complaints
 * about arguments all pass through usageError, which gives them one form and one exit status.
 */
#include "cli/Commands.h"

#include <algorithm>

#include "cli/DriveCommand.h"
#include "cli/ImportCommand.h"
#include "cli/LibraryCommands.h"
#include "cli/ScreenCommands.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

namespace {

// Each row pairs the name typed by the user with the texts about it and the function that runs it.
// The function's name may differ: "delete" runs remove, since delete is a C++ keyword.
const Command kCommands[] = {
    {"check", "FILE...", "Tell whether Windows 95 can show each file as a screen", kCheckDetails, check},
    {"convert", "IN OUT [--fit COLOUR | --fill] [--band HEIGHT]",
     "Turn a picture into a screen Windows 95 can show", kConvertDetails, convert},
    {"list", "[--json]", "List the groups and sets of the library with their screens", kListDetails, list},
    {"status", "", "Show the installed screens and the sets they come from", kStatusDetails, status},
    {"install", "SET", "Install the screens of a set", kInstallDetails, install},
    {"restore", "", "Install the Originals", kRestoreDetails, restore},
    {"random", "", "Install the screens of a set picked at random", kRandomDetails, random},
    {"new-set", "NAME [--group GROUP] [--logo FILE] [--logow FILE] [--logos FILE]", "Make a set from pictures",
     kNewSetDetails, newSet},
    {"new-group", "NAME", "Make an empty group", kNewGroupDetails, newGroup},
    {"move", "SET GROUP", "Move a set into a group", kMoveDetails, move},
    {"delete", "[--yes] SET", "Delete a set", kDeleteDetails, remove},
    {"play", "SET", "Play the screens of a set as Windows shows them", kPlayDetails, play},
    {"import", "FILE... [--group GROUP] [--dry-run] [--json]", "Make sets from screen packs, folders and pictures",
     kImportDetails, importPacks},
    {"randomize", "on [--no-repeats | --repeats] | off | status", "Switch the random set at each log-on on or off",
     kRandomizeDetails, randomize},
    {"leave-out", "SET", "Leave a set or group out of the random draw", kLeaveOutDetails, leaveOut},
    {"take-in", "SET", "Take a set or group back into the random draw", kTakeInDetails, takeIn},
    {"history", "[--json]", "List the installs, newest first", kHistoryDetails, history},
    {"undo", "", "Put back the screens from before the last install", kUndoDetails, undo},
    {"redo", "", "Put back the screens the last undo replaced", kRedoDetails, redo},
    {"drive", "[--find [--json] | LETTER: FOLDER|IMAGE[#N] | LETTER: --forget]",
     "Show, find and choose the Windows drive", kDriveDetails, drive},
    {"startup-screen", "[on | off]", "Tell, or turn on or off, Windows' own switch for its start-up screen",
     kStartupScreenDetails, startupScreen},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

// The match is exact and case-sensitive, so "rand" does not find "random". The result points into
// the static table, or is null for an unknown name.
const Command* findCommand(std::string_view name) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& command) { return command.name == name; });
    return found == std::end(kCommands) ? nullptr : found;
}

int usageError(const Invocation& call, std::string_view command, const std::string& message) {
    // The arguments it quotes are shown as every name is, whatever they hold.
    call.err << "vistrel " << command << ": " << fs::escapedText(message) << "\nTry 'vistrel " << command << " --help'.\n";
    return kExitUsage;
}

// Any kind other than NeedsValue is reported as an unknown option, so a new kind needs its own
// branch here.
int usageProblem(const Invocation& call, std::string_view command, const UsageProblem& problem) {
    if (problem.kind == UsageProblem::Kind::NeedsValue)
        return usageError(call, command, "option '" + problem.name + "' needs a value");
    return usageError(call, command, "unknown option '" + problem.argument + "'");
}

// Writes status only when it returns nullopt, after the complaint has been printed.
std::optional<CommandLine> readArguments(const Invocation& call, const Syntax& syntax, int& status) {
    std::vector<OptionSpec> options;
    // The boolean tells the parser whether the option takes a value.
    for (std::string_view flag : syntax.flags) options.push_back({{std::string(flag)}, false});
    for (std::string_view option : syntax.valued) options.push_back({{std::string(option)}, true});
    CommandLine line = parseArguments(call.args, options);
    // Option problems come before the operand counts, so a mistyped option is reported as such
    // even when the operands are missing too.
    if (line.problem) {
        status = usageProblem(call, syntax.command, line.problem);
        return std::nullopt;
    }
    if (line.operands.size() < syntax.minArgs) {
        status = usageError(call, syntax.command, std::string(syntax.missing));
        return std::nullopt;
    }
    if (line.operands.size() > syntax.maxArgs) {
        // Names the first surplus operand: with maxArgs 1 and operands a, b, c, index 1 gives b.
        // The size test above guarantees that this index exists.
        status = usageError(call, syntax.command, "unexpected argument '" + line.operands[syntax.maxArgs] + "'");
        return std::nullopt;
    }
    return line;
}

}  // namespace vistrel::cli
