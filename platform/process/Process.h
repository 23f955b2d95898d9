#pragma once
// Starting another program and learning for certain how it ended. No shell:
// each argument is one element, so no name turns into an option or a second
// command. Standard input is /dev/null, so a question is answered "no" at once.
// Each program runs in a process group of its own; a time limit ends the whole
// group with SIGKILL (some programs ignore SIGTERM). Its end is read from the
// process itself, not from its output, so a program that leaves something in
// the background holding its output open does not hold us.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel::process {

enum class Stream {
    Capture,  // collected into Run::out or Run::err
    Inherit,  // ours
    Discard,  // /dev/null
};

struct Launch {
    std::vector<std::string> argv;                        // argv[0]: the program's absolute path
    std::filesystem::path workingDirectory;               // empty: ours
    std::optional<std::vector<std::string>> environment;  // "NAME=value" each; nullopt: ours
    std::chrono::milliseconds timeLimit{0};               // 0: none
    // A program whose captured standard output grows past this many bytes
    // is ended there (0: no limit).
    std::size_t outLimit = 0;
    Stream out = Stream::Capture;
    Stream err = Stream::Capture;
    // Open files of ours the program gets as the descriptors given (ours, its).
    std::vector<std::pair<int, int>> passFiles;
};

struct Run {
    enum class End {
        NotStarted,  // failure says why
        Exited,      // code is its exit status
        Killed,      // code is the signal that ended it
        TimedOut,    // ended by us at its time limit
        TooMuchOutput,  // ended by us once its output passed its limit
        Unknown,     // it ran, but how it ended cannot be known
    };
    End end = End::NotStarted;
    int code = -1;
    std::string out, err;
    std::string failure;  // why it did not start, or why its end is unknown

    bool ok() const { return end == End::Exited && code == 0; }
    // How it ended in words, for a message: "it failed with status 3", ...
    std::string ending() const;
    // The first line of what it said on standard error, or else ending().
    std::string reason() const;
};

Run run(const Launch& launch);

// A program started and left running in a process group of its own: pidfd
// becomes readable when it ends; the caller reaps it (waitpid) and closes
// pidfd. Its output goes where launch says, except that Capture counts as
// Discard; its time limit is not kept.
struct Background {
    pid_t pid = -1;
    int pidfd = -1;
    std::string failure;  // why it did not start
};
Background startBackground(Launch launch);
// Starts every program at once and waits for all of them.
std::vector<Run> runAll(const std::vector<Launch>& launches);

// The absolute path of an installed program: name searched in the absolute
// folders of PATH (then /usr/local/bin, /usr/bin, /bin and their sbin
// folders, where fsck.fat lies), never in a relative
// one nor in the working directory or below it, where a library could hold
// a file of that name. nullopt when there is none.
std::optional<std::filesystem::path> findProgram(std::string_view name);

// A parent that ignores SIGCHLD makes the kernel reap our children before we
// learn how they ended; every program calls this first.
void restoreChildSignals();

}  // namespace vistrel::process
