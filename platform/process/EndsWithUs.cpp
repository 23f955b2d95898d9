#include "platform/process/EndsWithUs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vistrel::process {
namespace {

// Reads what the pipe brings until its end; false when it broke off.
bool readAll(int fd, void* into, std::size_t size) {
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= std::size_t(n);
    }
    return true;
}

// The id the program wrote to path ("1234\n") once it started, waited for
// up to half a minute; 0 when it never came. No memory is allocated.
pid_t idFromFile(const char* path) {
    for (int tries = 0; tries < 600; ++tries) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char text[24];
            const ssize_t n = ::read(fd, text, sizeof text);
            ::close(fd);
            pid_t id = 0;
            ssize_t i = 0;
            for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) id = id * 10 + (text[i] - '0');
            if (i > 0 && i < n && text[i] == '\n') return id;  // written whole
        }
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return 0;
}

// Waits until every writer has closed the pipe.
void waitForClose(int fd) {
    for (char byte;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
}

}  // namespace

EndsWithUs::EndsWithUs(std::vector<std::string> afterwards, std::filesystem::path idFile) {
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
        // The program is our parent's child, or was: until it has ended, the
        // id names it. Our parent ended before it could tell us: the program,
        // if it was started, tells the file.
        pid_t watched = 0;
        if (!readAll(3, &watched, sizeof watched)) watched = idFile.empty() ? 0 : idFromFile(idFile.c_str());
        if (watched <= 0) ::_exit(0);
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

void EndsWithUs::watch(pid_t pid) {
    if (pipe_ < 0) return;
    while (::write(pipe_, &pid, sizeof pid) < 0 && errno == EINTR) {
    }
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
