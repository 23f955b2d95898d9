// Randomizer: installs the screens of a random set of the library that is the
// working directory. Prints nothing unless the run fails; takes no arguments
// but --help and --version, and bad usage changes nothing.

#include <exception>
#include <filesystem>
#include <iostream>

#include "library/ProgramValues.h"
#include "library/commands/Originals.h"
#include "library/commands/RandomInstall.h"
#include "platform/fs/FileSystem.h"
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
        if (fs::Status usable = fs.checkDrives(); !usable) {
            std::cerr << "Randomizer: " << usable.error().message() << "; nothing was installed\n";
            return 1;
        }
        ProgramValues values;
        if (!fixProgramValues(values, fs, Program::Randomizer)) {
            std::cerr << "Randomizer: the working directory " << std::filesystem::current_path().string()
                      << " is on no drive that drives.ini maps; nothing was installed\n";
            return 1;
        }
        // The Originals follow drive C: to another disk before anything is put on it.
        const DriveOriginals followed = followOriginalsDrive(fs, values);
        if (!followed.notice.empty()) std::cerr << "Randomizer: " << followed.notice << '\n';
        // A failure on one line: its heading, then its reasons.
        const auto tell = [](const Failure& failure) {
            std::cerr << "Randomizer: " << failure.heading;
            for (const std::string& reason : failure.reasons) std::cerr << ' ' << reason;
            std::cerr << '\n';
        };
        if (!followed.failures.empty()) {
            for (const Failure& failure : followed.failures) tell(failure);
            std::cerr << "Randomizer: nothing was installed\n";
            return 1;
        }
        const RememberedRun ran =
            randomInstallRemembered(fs, values, clockSeededDraw(), fs::Environment::fromProcess().stateHome, "Randomizer");
        for (const std::string& notice : fs.takeNotices()) std::cerr << "Randomizer: " << notice << '\n';
        if (ran.failure) {
            std::cerr << "Randomizer: " << *ran.failure << '\n';
            return 1;
        }
        // The screens are installed; what could not be remembered is a failure all the same.
        for (const Failure& failure : ran.unrecorded) tell(failure);
        return ran.unrecorded.empty() ? 0 : 1;
    } catch (...) {
        std::cerr << "Randomizer: " << unexpectedFailureReason(std::current_exception()) << '\n';
        return 1;
    }
}
