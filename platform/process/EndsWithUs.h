#pragma once
// A program that must not outlive us, however we end (a kill included): a
// small watcher process, forked from ours before the program starts, waits
// on a pipe whose only writer is this process and, when it closes, sends the
// program SIGTERM. Killed before it could tell the watcher the program's id,
// we leave it the file where the program writes its id once started. The watcher lives in a process group of its own, so that a
// signal to ours (Ctrl-C, a kill of the whole group) reaches it only through
// the pipe.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel::process {

class EndsWithUs {
public:
    EndsWithUs() = default;
    // Starts the watcher; ready() tells whether it could be. Once the program
    // watched has ended (or after half a minute), the watcher runs afterwards
    // (argv, its program by absolute path) when it is given. idFile is where
    // the program writes its id once it has started, when it does.
    explicit EndsWithUs(std::vector<std::string> afterwards, std::filesystem::path idFile = {});
    EndsWithUs(EndsWithUs&& other) noexcept;
    EndsWithUs& operator=(EndsWithUs&& other) noexcept;
    EndsWithUs(const EndsWithUs&) = delete;
    EndsWithUs& operator=(const EndsWithUs&) = delete;
    // Ends the watcher without a word to the program: ending the program is
    // then the caller's own job.
    ~EndsWithUs() { release(); }

    bool ready() const { return watcher_ > 0; }
    // The program to end: a child of ours, started just now.
    void watch(pid_t pid);
    void release();

private:
    pid_t watcher_ = -1;
    int pipe_ = -1;  // our end: the watcher's pipe has no other writer
};

}  // namespace vistrel::process
