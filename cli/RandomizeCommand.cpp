// vistrel randomize: the random set at each log-on switched on or off, as
// Randomize Sets does, and the way it is drawn chosen.

#include <filesystem>
#include <system_error>

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/RandomizeSwitch.h"

namespace vistrel::cli {

namespace {

const char* drawText(bool noRepeats) {
    return noRepeats ? "Draw: no repeats, each set once before any comes again\n" : "Draw: any set each time\n";
}

}  // namespace

int randomize(const Invocation& call) {
    int exit = kExitOk;
    // what is taken from operands[0] below without a test of its own, so this description must go
    // on asking for exactly one operand.
    const auto args =
        readArguments(call, {"randomize", {"--no-repeats", "--repeats"}, {}, 1, 1, "give on, off or status"}, exit);
    if (!args) return exit;
    const std::string& what = args->operands[0];
    if (what != "on" && what != "off" && what != "status")
        return usageError(call, "randomize", "'" + what + "' is not on, off or status");
    const bool noRepeats = args->has("--no-repeats"), repeats = args->has("--repeats");
    if (noRepeats && repeats) return usageError(call, "randomize", "give --no-repeats or --repeats, not both");
    // Refused before the library is opened, so a wrong command line changes nothing.
    if ((noRepeats || repeats) && what != "on")
        return usageError(call, "randomize", "--no-repeats and --repeats go with on");
    Library library;
    if (!openLibrary(call, "randomize", library)) return kExitFailure;

    // The way of drawing is the library's; switching off and on keeps it.
    const std::string ini = library.values.IniPath;
    if (noRepeats || repeats) {
        // Just one of the two options is set by now, so noRepeats alone carries the choice: false
        // here means --repeats. This is saved before the switch is touched: a failure here leaves
        // the switch as it was, while a failure of the switch leaves the new way of drawing saved.
        if (fs::Status set = setNoRepeats(library.fs, ini, noRepeats); !set)
            return fail(call, "randomize", Failure{"The way of drawing could not be saved.", {set.error().message()}});
    }
    // Read first, so that on when it is on already, or off when it is off, goes straight to the
    // report and switches nothing.
    const bool on = randomizeIsOn(library.fs, library.values);
    if (what == "on" && !on) {
        // The log-on runner is installed beside this program.
        std::error_code ec;
        // The kernel's link names the running program itself, however it was started:
        // /usr/bin/vistrel gives /usr/bin/vistrel-logon.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const LogonSetup logon{fs::Environment::fromProcess().configHome / "autostart",
                               self.parent_path() / "vistrel-logon"};
        if (auto failure = switchRandomizeOn(library.fs, logon, library.values)) return fail(call, "randomize", *failure);
    } else if (what == "off" && on) {
        if (auto failure = switchRandomizeOff(library.fs, library.values)) return fail(call, "randomize", *failure);
    }
    // Asked again instead of taken from what, so the line tells the state the switch really left.
    call.out << "Random sets at log-on: " << (randomizeIsOn(library.fs, library.values) ? "on" : "off") << '\n';
    // A plain on or off prints the line above and no more. The way of drawing is read back from
    // the ini, so after --no-repeats it shows what was stored.
    if (what == "status" || noRepeats || repeats) {
        call.out << drawText(readDrawSettings(library.fs, ini).noRepeats);
        tellUnreadableSettings(call, "randomize", library);
    }
    return kExitOk;
}

}  // namespace vistrel::cli
