// vistrel startup-screen: Windows' own switch for its start-up screen, the
// Logo= setting of drive C:'s MSDOS.SYS, told, and turned on or off.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "library/WindowsDrive.h"
#include "library/commands/StartupScreen.h"

namespace vistrel::cli {

std::string startupScreenLine(const StartupScreenSetting& setting, const ProgramValues& values) {
    if (!setting.off) return "Start-up screen: on";
    return "Start-up screen: off (Logo=0 in " + shown(msdosSysPath(values)) +
           "): Windows shows no start-up screen, whatever is installed";
}

int startupScreen(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"startup-screen", {}, {}, 0, 1, ""}, library, exit);
    if (!args) return exit;
    const std::string what = args->operands.empty() ? "" : args->operands[0];
    if (!what.empty() && what != "on" && what != "off")
        return usageError(call, "startup-screen", "'" + what + "' is not on or off");

    // The setting before any change: it decides below whether there is anything to do.
    const StartupScreenSetting now = startupScreenSetting(library.fs, library.values);
    if (now.none) return fail(call, "startup-screen", *now.none);
    // With no operand the setting is only told, and that test must come first, or "" would pass
    // for on. Otherwise both sides say "off": off asked while now.off is true gives true == true,
    // nothing to do; on asked then gives false == true, so the change goes ahead.
    if (what.empty() || (what == "off") == now.off) {
        if (!what.empty()) call.out << "The start-up screen is " << what << " already; nothing was changed.\n";
        call.out << startupScreenLine(now, library.values) << '\n';
        return kExitOk;
    }

    const bool on = what == "on";
    const InstallDone done =
        setStartupScreen(library.fs, library.values, library.stateHome, InstallAsk("vistrel startup-screen"), on);
    // With false the slots get no lines of their own, as this command is about MSDOS.SYS; failures
    // are still told.
    exit = reportChange(call, "startup-screen", library, done, false);
    // The closing lines claim a change that can be undone, so they are kept for when the extra
    // file was really written.
    if (done.refused || !done.extra || done.extra->failure) return kExitFailure;
    call.out << startupScreenLine(startupScreenSetting(library.fs, library.values), library.values) << '\n';
    call.out << "'vistrel undo' puts " << shown(msdosSysPath(library.values)) << " back as it was.\n";
    // This can still be a failure after the lines above, when the setting was changed but the
    // history could not be kept.
    return exit;
}

}  // namespace vistrel::cli
