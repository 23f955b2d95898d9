// vistrel play: a set's screens played as Windows shows them, in the window
// of the full-size viewer, which logo opens for it ("logo --play"). This
// program links no window toolkit.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/ScreenSlots.h"
#include "library/commands/Keys.h"
#include "library/commands/ScreenSources.h"
#include "platform/fs/ShownFile.h"
#include "platform/process/EndsWithUs.h"
#include "platform/process/Process.h"

namespace vistrel::cli {

namespace {

// Indexed by slot, like the names below; both must keep the order of kScreenSlots, or a picture is
// played as the wrong screen.
constexpr const char* kScreenOptions[] = {"--logo", "--logow", "--logos"};
constexpr const char* kScreenNames[] = {"start-up screen", "waiting screen", "shut-off screen"};

// Waits for the program started and tells how it ended.
process::Run waitFor(const process::Background& started) {
    process::Run run;
    int status = 0;
    pid_t ended;
    // A signal can interrupt the wait while logo still runs; EINTR therefore means waiting again,
    // not an end.
    do ended = ::waitpid(started.pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended < 0) {
        run.end = process::Run::End::Unknown;
        run.failure = std::strerror(errno);
    } else if (WIFEXITED(status)) {
        // The code is an exit status here and a signal number below: an exit with 3 gives Exited
        // and 3, an end by SIGTERM gives Killed and 15.
        run.end = process::Run::End::Exited;
        run.code = WEXITSTATUS(status);
    } else {
        run.end = process::Run::End::Killed;
        run.code = WTERMSIG(status);
    }
    return run;
}

}  // namespace

// Finds a host file for each slot, starts logo with those files and waits for it, so the exit
// status tells how the playing went.
int play(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"play", {}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    const std::string& root = library.values.LibraryRoot;
    std::string key;
    if (auto failed = lookUp(call, "play", library, args->operands[0], "set", key)) return *failed;
    if (isGroupKey(library.fs, root, key))
        return fail(call, "play", libraryPath(library, keyPath(key)) + " is a group; play takes a set");

    // Each screen from where Set as Current would take it.
    std::vector<std::string> argv;
    std::error_code ec;
    // Taken from the folder of the running program, so neither PATH nor the working directory, by
    // now the library, decides which logo is started.
    argv.push_back((std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "logo").string());
    argv.push_back("--play");
    call.out << "Playing " << shown(libraryPath(library, keyPath(key))) << '\n';
    bool any = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // This is a Windows path, but logo is given host paths; a source without a host path
        // counts as no screen.
        const std::string source = installSource(library.fs, library.values, key, slot);
        std::optional<std::filesystem::path> host;
        if (!source.empty())
            if (auto found = library.fs.hostPath(source)) host = *found;
        call.out << "  " << kScreenNames[slot] << ": "
                 << (host ? fs::shownFile(library.fs, source) : std::string("none")) << '\n';
        if (!host) continue;
        // Option and file go in as a pair, and missing slots leave no gap. With the waiting screen
        // missing, the arguments are --play, --logo and its file, --logos and its file.
        argv.push_back(kScreenOptions[slot]);
        argv.push_back(host->string());
        any = true;
    }
    if (!any)
        return fail(call, "play", libraryPath(library, keyPath(key)) +
                                      " has no screen to play, and neither have the Default set and the Originals");
    // logo writes to the same output, so lines still held in the buffer would otherwise appear
    // after its own.
    call.out.flush();

    // The window ends with this program, however it ends (Ctrl+C too).
    process::EndsWithUs watcher(std::vector<std::string>{});
    process::Launch launch;
    launch.argv = argv;
    launch.out = process::Stream::Inherit;
    launch.err = process::Stream::Inherit;
    const process::Background started = process::startBackground(launch);
    // Must return before the wait, because waitpid takes -1 as any child and not as an error.
    if (started.pid < 0) return fail(call, "play", "logo could not be started: " + started.failure);
    // If the watcher is not ready, the set is played all the same, without the tie between the two
    // programs.
    if (watcher.ready()) watcher.watch(started.pid);
    const process::Run ran = waitFor(started);
    ::close(started.pidfd);
    // Reached when logo did start but ended badly; ending() supplies how.
    if (!ran.ok()) return fail(call, "play", "logo could not play the set: " + ran.ending());
    return kExitOk;
}

}  // namespace vistrel::cli
