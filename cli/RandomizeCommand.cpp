// vistrel randomize: the random set at each log-on switched on or off, as
// Randomize Sets does.

#include <filesystem>
#include <system_error>

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/RandomizeSwitch.h"

namespace vistrel::cli {

int randomize(const Invocation& call) {
    int exit = kExitOk;
    const auto args = readArguments(call, {"randomize", {}, {}, 1, 1, "give on, off or status"}, exit);
    if (!args) return exit;
    const std::string& what = args->operands[0];
    if (what != "on" && what != "off" && what != "status")
        return usageError(call, "randomize", "'" + what + "' is not on, off or status");
    Library library;
    if (!openLibrary(call, "randomize", library)) return kExitFailure;

    const bool on = randomizeIsOn(library.fs, library.values);
    if (what == "on" && !on) {
        // The log-on runner is installed beside this program.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const LogonSetup logon{fs::Environment::fromProcess().configHome / "autostart",
                               self.parent_path() / "vistrel-logon"};
        if (auto failure = switchRandomizeOn(library.fs, logon, library.values)) return fail(call, "randomize", *failure);
    } else if (what == "off" && on) {
        if (auto failure = switchRandomizeOff(library.fs, library.values)) return fail(call, "randomize", *failure);
    }
    call.out << "Random sets at log-on: " << (randomizeIsOn(library.fs, library.values) ? "on" : "off") << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
