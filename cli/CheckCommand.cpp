// vistrel check: whether Windows 95 can show each file as a screen.

#include "cli/ScreenCommands.h"
#include "library/ScreenCheck.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

int check(const Invocation& call) {
    int status = kExitOk;
    // At least one file is needed and no option is accepted. On success readArguments leaves
    // status alone, so it still holds kExitOk here.
    const auto args = readArguments(call, {"check", {}, {}, 1, kAnyNumber, "no file given"}, status);
    if (!args) return status;
    for (const std::string& file : args->operands) {
        const fs::Result<ScreenCheck> checked = checkScreenFile(file);
        if (!checked) {
            call.err << "vistrel check: " << fs::escapedText(file) << ": " << fs::escapedText(checked.error().reason) << '\n';
            // An unreadable file doesn't stop the run: the rest are still checked, and nothing
            // sets status back to kExitOk.
            status = kExitFailure;
            continue;
        }
        call.out << fs::escapedText(file) << ": " << describeScreen(*checked) << '\n';
        if (!checked->showable()) status = kExitFailure;
    }
    return status;
}

}  // namespace vistrel::cli
