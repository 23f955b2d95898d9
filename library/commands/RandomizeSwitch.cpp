/*
 * Keeps the log-on switch as one shortcut file. The path from randomizeShortcut serves both the
 * test and the removal, while switchRandomizeOn passes folder and name separately, so "\Startup"
 * and "Shufflewick" must go on matching that path.
 */
#include "library/commands/RandomizeSwitch.h"

namespace vistrel {

std::string randomizeShortcut(const ProgramValues& values) {
    return values.WinDir + "start menu\\programs\\startup\\Shufflewick.lnk";
}

bool randomizeIsOn(const fs::FileSystem& fs, const ProgramValues& values) {
    return fs.exists(randomizeShortcut(values), fs::Filter::Normal);
}

std::optional<Failure> switchRandomizeOn(fs::FileSystem& fs, const LogonSetup& logon, const ProgramValues& values) {
    auto made = fCreateShellLink(fs, logon, "\\Startup", "Shufflewick", values.LibraryRoot + "Randomizer.exe", "");
    if (made) return std::nullopt;
    return Failure{"Random sets at log-on could not be switched on.", {made.error().message()}};
}

std::optional<Failure> switchRandomizeOff(fs::FileSystem& fs, const ProgramValues& values) {
    // Off already counts as success, so a second call removes nothing and reports no failure.
    if (!randomizeIsOn(fs, values)) return std::nullopt;
    auto removed = fs.remove(randomizeShortcut(values));
    if (removed) return std::nullopt;
    return Failure{"Random sets at log-on could not be switched off.", {removed.error().message()}};
}

}  // namespace vistrel
