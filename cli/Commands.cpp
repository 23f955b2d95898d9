#include "cli/Commands.h"

#include <algorithm>

#include "cli/LibraryCommands.h"
#include "cli/ScreenCommands.h"

namespace vistrel::cli {

namespace {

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
    {"randomize", "on|off|status", "Switch the random set at each log-on on or off", kRandomizeDetails, randomize},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

const Command* findCommand(std::string_view name) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& command) { return command.name == name; });
    return found == std::end(kCommands) ? nullptr : found;
}

int usageError(const Invocation& call, std::string_view command, const std::string& message) {
    call.err << "vistrel " << command << ": " << message << "\nTry 'vistrel " << command << " --help'.\n";
    return kExitUsage;
}

}  // namespace vistrel::cli
