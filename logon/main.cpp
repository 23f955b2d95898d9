// vistrel-logon: run by the desktop's autostart at log-on; starts each
// shortcut of Vistrel's Startup folder in its working directory, one after
// the other. Each shortcut that fails gets one line on standard error (the
// journal) and a desktop notification; the exit status is 1 then.

#include <filesystem>
#include <iostream>

#include "platform/fs/ShownText.h"
#include "platform/notify/DesktopNotifier.h"
#include "platform/process/Process.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/LogonRunner.h"
#include "platform/shell/UnexpectedFailure.h"

namespace {

constexpr const char* kUsage =
    "Usage: vistrel-logon [--help] [--version]\n"
    "Starts each shortcut of Vistrel's Windows Startup folder (by default\n"
    "~/.config/vistrel/startup) in its working directory, one after the other,\n"
    "as Windows does at log-on. The desktop runs it from the autostart entry\n"
    "~/.config/autostart/vistrel-startup.desktop that Vistrel's Randomize Sets\n"
    "switch makes. A shortcut that fails is reported on standard error and as a\n"
    "desktop notification.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every shortcut ran and succeeded, 1 when one failed,\n"
    "2 on bad usage.\n";

}  // namespace

int main(int argc, char* argv[]) {
    using namespace vistrel;
    vistrel::process::restoreChildSignals();  // how each program we start ends must be known
    const CommandLine line = parseCommandLine(argc, argv, standardOptions());
    if (auto status = standardAnswer(line, "vistrel-logon", kUsage, std::cout, std::cerr)) return *status;

    DesktopNotifier notifier;
    return runReportingFailures(
        [&] {
            std::error_code ec;
            std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (ec) self = std::filesystem::absolute(argv[0]);
            fs::FileSystem fs = fs::FileSystem::fromEnvironment();
            return runStartupShortcuts(fs, self.parent_path(), std::cerr, notifier) == 0 ? 0 : 1;
        },
        [&](const std::string& reason) {
            std::cerr << "vistrel-logon: " << fs::escapedText(reason) << '\n';
            notifier.notify("Vistrel: the start-up programs could not be run", reason);
        },
        1);
}
