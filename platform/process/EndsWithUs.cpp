#include "platform/process/EndsWithUs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vistrel::process {
namespace {

// The watched program's id, as the shell writes it ("1234\n"); 0 when the
// pipe closed first: nothing was started.
pid_t readId(int fd) {
    pid_t id = 0;
    for (char c;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        if (c == '\n') return id;
        if (c < '0' || c > '9') return 0;
        id = id * 10 + (c - '0');
    }
}

// Waits until every writer has closed the pipe.
void waitForClose(int fd) {
    for (char byte;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
}

}  // namespace

EndsWithUs::EndsWithUs(std::vector<std::string> afterwards) {
    // Made before the fork: the watcher allocates nothing.
    std::vector<char*> argv;
    for (std::string& arg : afterwards) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after fork in a program with threads: no
        // memory is allocated and nothing of ours runs.
        ::setpgid(0, 0);
        ::close(ends[1]);
        if (::dup2(ends[0], 3) < 0) ::_exit(1);
        // No other file of ours stays open here: a lock on a disk image goes
        // with the last descriptor of its open file.
        ::syscall(SYS_close_range, 4U, ~0U, 0U);
        const int quiet = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(quiet, fd);
        const pid_t watched = readId(3);
        if (watched <= 0) ::_exit(0);
        // The program is our parent's child, or was: until it has ended, the
        // id names it.
        const int pidfd = int(::syscall(SYS_pidfd_open, watched, 0U));
        waitForClose(3);
        // When it could not be opened, the program has ended already.
        if (pidfd >= 0) {
            ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0U);
            pollfd ended{pidfd, POLLIN, 0};
            while (argv.front() && ::poll(&ended, 1, 30'000) < 0 && errno == EINTR) {
            }
        }
        if (argv.front()) ::execv(argv.front(), argv.data());
        ::_exit(0);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return;
    }
    watcher_ = child;
    pipe_ = ends[1];
}

void EndsWithUs::watch(Launch& launch) const {
    if (pipe_ < 0) return;
    // The shell's id stays the program's: it writes it, lets go of the pipe
    // and becomes the program. $0 and $@ are the program's own arguments,
    // never read as script.
    std::vector<std::string> argv = {"/bin/sh", "-c", "echo $$ >&3 && exec 3>&- && exec \"$0\" \"$@\""};
    argv.insert(argv.end(), launch.argv.begin(), launch.argv.end());
    launch.argv = std::move(argv);
    launch.passFiles.push_back({pipe_, 3});
}

EndsWithUs::EndsWithUs(EndsWithUs&& other) noexcept
    : watcher_(std::exchange(other.watcher_, -1)), pipe_(std::exchange(other.pipe_, -1)) {}

EndsWithUs& EndsWithUs::operator=(EndsWithUs&& other) noexcept {
    if (this != &other) {
        release();
        watcher_ = std::exchange(other.watcher_, -1);
        pipe_ = std::exchange(other.pipe_, -1);
    }
    return *this;
}

void EndsWithUs::release() {
    if (watcher_ > 0) {
        ::kill(watcher_, SIGKILL);  // before the pipe closes, so that it says nothing
        while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pipe_ >= 0) ::close(pipe_);
    watcher_ = -1;
    pipe_ = -1;
}

}  // namespace vistrel::process
