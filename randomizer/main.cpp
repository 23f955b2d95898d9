// Randomizer: installs the screens of a random set of the library that is the
// working directory. Prints nothing unless the run fails; takes no arguments
// but --help and --version, and bad usage changes nothing.

#include <exception>
#include <filesystem>
#include <iostream>

#include "library/ProgramValues.h"
#include "library/commands/RandomInstall.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/ShownFile.h"
#include "platform/fs/ShownText.h"
#include "platform/process/Process.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/UnexpectedFailure.h"

namespace {

constexpr const char* kUsage =
    "Usage: Randomizer [--help] [--version]\n"
    "Installs the screens of a random set of the library that is the working\n"
    "directory: logo.sys in the root of drive C:, logow.sys and logos.sys in the\n"
    "Windows folder, as ~/.config/vistrel/drives.ini maps them. A screen the set\n"
    "lacks comes from the Default set, or from the Originals when there is none.\n"
    "Sets left out of random are never drawn; with no repeats chosen\n"
    "('vistrel randomize on --no-repeats') each set comes once before any comes\n"
    "again. Each run is recorded in the history of installs ('vistrel history'),\n"
    "kept in ~/.local/state/vistrel, and can be undone with 'vistrel undo'.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the screens are installed; 1 when the run failed, with\n"
    "one line on standard error that names the failure; 2 on bad usage.\n";

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vistrel;
    vistrel::process::restoreChildSignals();  // how each program we start ends must be known
    // Answered before anything is read or made, so bad usage touches nothing.
    const CommandLine line = parseCommandLine(argc, argv, standardOptions());
    if (auto status = standardAnswer(line, "Randomizer", kUsage, std::cout, std::cerr)) return *status;
    try {
        fs::FileSystem fs = fs::FileSystem::fromEnvironment();
        ProgramValues values;
        if (!fixProgramValues(values, fs, Program::Randomizer)) {
            std::cerr << "Randomizer: the working directory " << std::filesystem::current_path().string()
                      << " is on no drive that drives.ini maps; nothing was installed\n";
            return 1;
        }
        // Every line the same way: the program, then the text as a terminal may safely show it.
        const auto say = [](const std::string& text) { std::cerr << "Randomizer: " << fs::shownPath(text) << '\n'; };
        const auto tell = [&](const Failure& failure) {
            std::string line = failure.heading;
            for (const std::string& reason : failure.reasons) line += " " + reason;
            say(line);
        };
        InstallAsk ask("Randomizer");
        ask.makePlain = false;  // a read-only screen refuses its copy, as Windows' copy does
        RandomRun run;
        const InstallDone done =
            randomInstall(fs, values, fs::Environment::fromProcess().stateHome, ask, clockSeededDraw(), run);
        for (const std::string& notice : done.notices) say(notice);
        if (done.refused) {
            tell(*done.refused);
            return 1;
        }
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (const SlotDone& copy = done.screens[slot]; copy.error)
                say("cannot copy " + fs::knownPath(fs, copy.source) + " to " + values.installPath(slot) + ": " +
                    copy.error->reason);
        // Installed all the same: what could not be recorded afterwards is told.
        for (const Failure& failure : done.afterwards) tell(failure);
        return done.installedAll() ? 0 : 1;
    } catch (...) {
        std::cerr << "Randomizer: " << unexpectedFailureReason(std::current_exception()) << '\n';
        return 1;
    }
}
