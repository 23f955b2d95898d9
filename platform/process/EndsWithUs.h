#pragma once
// A program that must not outlive us, however we end (a kill included): a
// small watcher process, forked from ours before the program starts, waits
// on a pipe whose only writers are this process and the program as it starts
// and, when it closes, sends the program SIGTERM. The watcher lives in a process group of its own, so that a
// signal to ours (Ctrl-C, a kill of the whole group) reaches it only through
// the pipe.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace vistrel::process {

class EndsWithUs {
public:
    EndsWithUs() = default;
    // Starts the watcher; ready() tells whether it could be. Once the program
    // watched has ended (or after half a minute), the watcher runs afterwards
    // (argv, its program by absolute path) when it is given.
    explicit EndsWithUs(std::vector<std::string> afterwards);
    EndsWithUs(EndsWithUs&& other) noexcept;
    EndsWithUs& operator=(EndsWithUs&& other) noexcept;
    EndsWithUs(const EndsWithUs&) = delete;
    EndsWithUs& operator=(const EndsWithUs&) = delete;
    // Ends the watcher without a word to the program: ending the program is
    // then the caller's own job.
    ~EndsWithUs() { release(); }

    bool ready() const { return watcher_ > 0; }
    // Makes launch the program to end: it is started through the shell,
    // which tells the watcher its own id before it becomes the program, so
    // the watcher knows it even when we are killed while it starts. Once.
    void watch(Launch& launch) const;
    void release();

private:
    pid_t watcher_ = -1;
    int pipe_ = -1;  // our end of the watcher's pipe
};

}  // namespace vistrel::process
