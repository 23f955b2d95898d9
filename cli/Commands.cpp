#include "cli/Commands.h"

#include <algorithm>

#include "cli/ScreenCommands.h"

namespace vistrel::cli {

namespace {

const Command kCommands[] = {
    {"check", "FILE...", "Tell whether Windows 95 can show each file as a screen", kCheckDetails, check},
    {"convert", "IN OUT [--fit COLOUR | --fill] [--band HEIGHT]",
     "Turn a picture into a screen Windows 95 can show", kConvertDetails, convert},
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
