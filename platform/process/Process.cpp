/*
 * Starts other programs with posix_spawn, gathers what they write and records how they ended.
 * runAll hands each launch to start, then serves all the children from one poll loop: output goes
 * into the matching Run as it arrives, and reap takes the exit status and closes the descriptors.
 * Child holds the state of a run in progress, Run its result, and the same index links launch,
 * child and run. A program given without a slash goes through findProgram, which passes over
 * relative folders and the working directory. startBackground shares start but returns without
 * waiting, leaving the process to its caller.
 */
#include "platform/process/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vistrel::process {
namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child being waited for: its pid, a descriptor that becomes readable when
// it ends (where the kernel has them), and our ends of its output pipes.
struct Child {
    pid_t pid = -1;
    int ended = -1;  // pidfd
    int out = -1, err = -1;
    // Unset means no limit. It is a steady-clock moment, so setting the system time neither
    // shortens nor extends a run.
    std::optional<Clock::time_point> deadline;
    // True until start succeeds, so a child that never started is passed over by the wait loop and
    // never signalled or reaped.
    bool done = true;
};

// Setting fd to -1 makes a second call harmless. Without it, a later cleanup could close an
// unrelated file that had since been given the same number.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged until
// the spawn is done. The null at the end is what marks the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Reads what fd holds now; closes it at its end. Returns false once closed.
bool readSome(int& fd, std::string& into) {
    char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // One successful read ends the call. The pipe is in blocking mode while the child runs, so
        // a second read could hang on an empty pipe and hold up the other children; poll reports
        // whatever is left.
        if (n > 0) {
            into.append(buffer, std::size_t(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        closeFd(fd);
        return false;
    }
}

// After the program ended: what it wrote is in the pipe already (it could
// not end while blocked writing). Whatever it left running may still hold
// the pipe open, so only what is there now is read.
void drain(int& fd, std::string& into) {
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    while (fd >= 0) {
        // An unchanged size after a true result means the read met EAGAIN: the pipe is empty but
        // someone still holds its writing end, and waiting for the end could take forever.
        const std::size_t before = into.size();
        if (!readSome(fd, into) || into.size() == before) break;
    }
    closeFd(fd);
}

// The meaning of code depends on end: an exit status for Exited, a signal number for Killed.
void describeEnd(Run& run, int status) {
    if (WIFEXITED(status)) {
        run.end = Run::End::Exited;
        run.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.end = Run::End::Killed;
        run.code = WTERMSIG(status);
    } else {
        run.end = Run::End::Unknown;
        run.failure = "it ended in a way that cannot be read";
    }
}

// Reaps the child; its status must be known for certain, or the run counts
// as failed (a parent that ignores SIGCHLD lets the kernel reap it first).
void reap(Child& child, Run& run, int options) {
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(child.pid, &status, options)) < 0 && errno == EINTR) {
    }
    if (got == 0) return;  // still running (WNOHANG)
    if (got == child.pid) {
        describeEnd(run, status);
    } else {
        run.end = Run::End::Unknown;
        run.failure = std::string("its exit status cannot be known: ") + std::strerror(errno);
    }
    child.done = true;
    // Done only now that the program has ended, so that the last output, written after the latest
    // poll, is not lost.
    drain(child.out, run.out);
    drain(child.err, run.err);
    closeFd(child.ended);
}

// The signals a program expects to find at their defaults.
sigset_t defaultSignals() {
    // An ignored signal stays ignored across exec, so without this list a program would inherit,
    // for instance, our ignoring of SIGPIPE.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGCHLD, SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&set, sig);
    return set;
}

// On failure the reason goes to run.failure, child.done stays true and the descriptors opened here
// are closed again. On success the child owns the reading ends of the pipes and the pidfd.
bool start(const Launch& launch, Child& child, Run& run) {
    if (launch.argv.empty()) {
        run.failure = "no program was given";
        return false;
    }
    std::vector<std::string> args = launch.argv;
    if (args[0].find('/') == std::string::npos) {
        const auto found = findProgram(args[0]);
        if (!found) {
            run.failure = args[0] + " is not installed";
            return false;
        }
        args[0] = found->string();
    }
    std::vector<char*> argv = pointers(args);
    // An environment that is given but empty starts the program with no variables at all; only an
    // absent one lets it inherit ours.
    std::vector<std::string> env = launch.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp = pointers(env);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) closeFd(*fd);
    };
    if ((launch.out == Stream::Capture && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        (launch.err == Stream::Capture && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        run.failure = std::strerror(errno);
        closeAll();
        return false;
    }
    // Each passed file is first copied above every target, so that one
    // passed file's target never overwrites another's source.
    int above = 3;
    for (const auto& [ours, its] : launch.passFiles) above = std::max(above, its + 1);
    std::vector<int> passed;
    for (const auto& [ours, its] : launch.passFiles) {
        // Example: passing 5 as 7 and 7 as 5 gives above = 8, so the copies might be 8 and 9. Then
        // 8 goes onto 7 and 9 onto 5, and neither source is lost. The copies close on exec; the
        // targets made by dup2 stay open.
        passed.push_back(::fcntl(ours, F_DUPFD_CLOEXEC, above));
        if (passed.back() < 0) {
            run.failure = std::strerror(errno);
            for (int& fd : passed) closeFd(fd);
            closeAll();
            return false;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input gives end of file at once, so a program that asks a question cannot wait for
    // an answer from our terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    auto output = [&](Stream how, int target, int pipeEnd) {
        if (how == Stream::Capture) posix_spawn_file_actions_adddup2(&actions, pipeEnd, target);
        if (how == Stream::Discard) posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    };
    // The outputs are set before the passed files: a passed file's target may have the same number
    // as a pipe end, which must have been used by then.
    output(launch.out, STDOUT_FILENO, outPipe[1]);
    output(launch.err, STDERR_FILENO, errPipe[1]);
    for (std::size_t i = 0; i < passed.size(); ++i)
        posix_spawn_file_actions_adddup2(&actions, passed[i], launch.passFiles[i].second);
    if (!launch.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingDirectory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    const sigset_t defaults = defaultSignals();
    sigset_t none;
    sigemptyset(&none);
    // Group 0 makes the child the leader of a new group whose id is its own pid; the kills of -pid
    // further down rely on this. The empty mask keeps signals blocked in our thread from staying
    // blocked in the program.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);

    const int failed = ::posix_spawn(&child.pid, argv[0], &actions, &attributes, argv.data(),
                                     launch.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int& fd : passed) closeFd(fd);
    // Our copies of the writing ends must go, or the pipes would never reach their end while we
    // hold them open.
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    // posix_spawn returns the error number itself, so it is that value and not errno which is put
    // into words.
    if (failed != 0) {
        run.failure = std::string(argv[0]) + ": " + std::strerror(failed);
        closeAll();
        return false;
    }
    child.out = outPipe[0];
    child.err = errPipe[0];
    // Called directly: glibc 2.36 declares pidfd_open without C linkage for C++.
    child.ended = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));  // -1 on an old kernel: we look now and then
    child.done = false;
    if (launch.timeLimit.count() > 0) child.deadline = Clock::now() + launch.timeLimit;
    return true;
}

// Whole seconds are rounded down: 1500 ms reads "1 s", while 400 ms stays "400 ms".
std::string seconds(std::chrono::milliseconds limit) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return whole >= 1 ? std::to_string(whole) + " s" : std::to_string(limit.count()) + " ms";
}

}  // namespace

std::string Run::ending() const {
    switch (end) {
        case End::Exited: return code == 0 ? "it succeeded" : "it failed with status " + std::to_string(code);
        case End::Killed: return "it was ended by signal " + std::to_string(code) + " (" + ::strsignal(code) + ")";
        case End::NotStarted: return "it could not be started: " + failure;
        case End::TimedOut:
        case End::TooMuchOutput:
        case End::Unknown: return failure;
    }
    return failure;
}

// Prefers the program's own words: with "busy\nretry later" on standard error the reason is
// "busy". When nothing was captured or the first line is blank, it falls back to ending().
std::string Run::reason() const {
    if (end == End::Exited || end == End::Killed) {
        const std::string line = err.substr(0, err.find('\n'));
        if (!line.empty()) return line;
    }
    return ending();
}

std::vector<Run> runAll(const std::vector<Launch>& launches) {
    std::vector<Run> runs(launches.size());
    std::vector<Child> children(launches.size());
    // A launch that fails to start does not stop the others; its run keeps its place in the result
    // with the failure filled in.
    for (std::size_t i = 0; i < launches.size(); ++i) start(launches[i], children[i], runs[i]);

    for (;;) {
        std::vector<pollfd> fds;
        // Runs parallel to fds: entry k tells whose descriptor fds[k] is and what it stands for,
        // so the two must be filled together.
        std::vector<std::pair<std::size_t, int>> owner;  // child; 0 ended, 1 out, 2 err
        bool anyRunning = false, lookNowAndThen = false;
        std::optional<Clock::time_point> nearest;
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& c = children[i];
            if (c.done) continue;
            anyRunning = true;
            if (c.ended >= 0) fds.push_back({c.ended, POLLIN, 0}), owner.push_back({i, 0});
            else lookNowAndThen = true;
            if (c.out >= 0) fds.push_back({c.out, POLLIN, 0}), owner.push_back({i, 1});
            if (c.err >= 0) fds.push_back({c.err, POLLIN, 0}), owner.push_back({i, 2});
            if (c.deadline && (!nearest || *c.deadline < *nearest)) nearest = c.deadline;
        }
        if (!anyRunning) break;
        // A child without a pidfd cannot wake poll by ending, so it is looked at every 20 ms.
        // Otherwise poll may sleep until something happens.
        int wait = lookNowAndThen ? 20 : -1;
        if (nearest) {
            // Rounded up, since a remainder of 0.4 ms cut to 0 would make the loop spin until the
            // deadline. The clamp keeps the value within an int: with 90 s left, poll waits 60 s
            // at most and the next round works out the rest.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*nearest - Clock::now()).count();
            const int until = int(std::clamp<long long>(left, 0, 60'000));
            wait = wait < 0 ? until : std::min(wait, until);
        }
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) break;

        // A closed pipe also sets revents; readSome then reads the end and sets the descriptor to
        // -1, which keeps it out of the next round.
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            auto [i, what] = owner[k];
            if (what == 1) readSome(children[i].out, runs[i].out);
            if (what == 2) readSome(children[i].err, runs[i].err);
        }
        // Waiting without WNOHANG does not block here, as a readable pidfd means that the child
        // has ended.
        for (std::size_t k = 0; k < fds.size(); ++k)
            if (owner[k].second == 0 && fds[k].revents && !children[owner[k].first].done)
                reap(children[owner[k].first], runs[owner[k].first], 0);
        for (std::size_t i = 0; i < children.size(); ++i) {
            Child& c = children[i];
            if (c.done) continue;
            if (c.ended < 0) reap(c, runs[i], WNOHANG);
            // Only standard output counts towards the limit; 0 means none.
            if (!c.done && launches[i].outLimit > 0 && runs[i].out.size() > launches[i].outLimit) {
                ::kill(-c.pid, SIGKILL);
                reap(c, runs[i], 0);
                // Set after reap, which has just recorded the death by our own SIGKILL; the reason
                // for the kill has to replace it.
                runs[i].end = Run::End::TooMuchOutput;
                runs[i].failure = "it wrote more than " + std::to_string(launches[i].outLimit) + " bytes and was stopped";
            }
            if (!c.done && c.deadline && Clock::now() >= *c.deadline) {
                ::kill(-c.pid, SIGKILL);  // the whole group: what it started too
                reap(c, runs[i], 0);
                runs[i].end = Run::End::TimedOut;
                runs[i].failure = "it did not finish within " + seconds(launches[i].timeLimit) + " and was stopped";
            }
        }
    }
    // Only if poll itself failed: nothing is left waited for.
    for (std::size_t i = 0; i < children.size(); ++i) {
        Child& c = children[i];
        if (c.done) continue;
        ::kill(-c.pid, SIGKILL);
        reap(c, runs[i], 0);
        runs[i].end = Run::End::Unknown;
        runs[i].failure = std::string("waiting for it failed: ") + std::strerror(errno);
    }
    return runs;
}

Run run(const Launch& launch) { return runAll({launch}).front(); }

Background startBackground(Launch launch) {
    // Nobody would read a pipe here, and a program that filled it would block, so captured output
    // is discarded instead.
    for (Stream* s : {&launch.out, &launch.err})
        if (*s == Stream::Capture) *s = Stream::Discard;
    launch.timeLimit = std::chrono::milliseconds(0);
    Child child;
    Run run;
    if (!start(launch, child, run)) return {-1, -1, run.failure};
    if (child.ended < 0) {
        ::kill(-child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        return {-1, -1, "this system cannot watch a running program (pidfd_open)"};
    }
    // The pid is not yet reaped and the pidfd is still open: both pass to the caller.
    return {child.pid, child.ended, {}};
}

std::optional<stdfs::path> findProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    const stdfs::path here = stdfs::weakly_canonical(stdfs::current_path(ec), ec);
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        const std::string_view all(path);
        // With <= an empty last piece is seen too: "/usr/bin:" gives "/usr/bin" and "". An empty
        // piece in PATH means the working directory and is dropped below.
        for (std::size_t start = 0; start <= all.size();) {
            const std::size_t end = std::min(all.find(':', start), all.size());
            folders.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    // Searched after PATH, so that system tools are found even when PATH is unset or lacks the
    // sbin folders.
    folders.insert(folders.end(), {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/sbin", "/usr/sbin", "/sbin"});
    for (const std::string& folder : folders) {
        if (folder.empty() || folder.front() != '/') continue;  // relative: the working directory
        const stdfs::path real = stdfs::weakly_canonical(folder, ec);
        if (ec) continue;
        if (!here.empty()) {
            // Compares whole path components, not characters: with /home/u as the working
            // directory, /home/u/bin is skipped but /home/user/bin is not.
            const auto [h, r] = std::mismatch(here.begin(), here.end(), real.begin(), real.end());
            if (h == here.end()) continue;  // the working directory or a folder below it
        }
        const stdfs::path candidate = real / name;
        if (::access(candidate.c_str(), X_OK) == 0 && stdfs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// An ignored SIGCHLD is inherited from whoever started us, and the kernel then discards exit
// statuses, which makes reap report Unknown. This has to run before the first program is started.
void restoreChildSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
}

}  // namespace vistrel::process
