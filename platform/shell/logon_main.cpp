// vistrel-logon: run by the desktop's autostart at log-on; starts each
// shortcut of Vistrel's Startup folder in its working directory, one after
// the other. Prints one line per shortcut that failed and exits 1 then.

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/shell/LogonRunner.h"

int main(int, char* argv[]) {
    using namespace vistrel;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv[0]);
    const std::filesystem::path programFolder = self.parent_path();

    fs::FileSystem fs = fs::FileSystem::fromEnvironment();
    int failures = 0;
    for (const std::string& shortcut : startupShortcuts(fs)) {
        auto text = fs.readFile(shortcut);
        auto link = text ? parseShellLink(*text) : std::nullopt;
        if (!link) {
            std::fprintf(stderr, "vistrel-logon: %s: not a shortcut\n", shortcut.c_str());
            ++failures;
            continue;
        }
        auto command = startCommand(fs, *link, programFolder);
        if (!command) {
            std::fprintf(stderr, "vistrel-logon: %s: %s\n", shortcut.c_str(), command.error().message().c_str());
            ++failures;
            continue;
        }
        std::string reason;
        int status = runAndWait(*command, reason);
        if (status != 0) {
            std::fprintf(stderr, "vistrel-logon: %s: %s\n", shortcut.c_str(),
                         status < 0 ? reason.c_str() : ("exited with status " + std::to_string(status)).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
