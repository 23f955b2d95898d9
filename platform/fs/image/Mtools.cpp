#include "platform/fs/image/Mtools.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

extern char** environ;

namespace vistrel::fs {
namespace {

// The settings mtools reads from the environment, fixed so that a user's own
// ~/.mtoolsrc or locale cannot change names or checks: long names in UTF-8,
// names kept as given, no refusal of an image whose size the boot sector
// does not match (a fixed VHD's footer, a partition table's rounding).
const char* const kOverrides[] = {
    "MTOOLSRC=/dev/null", "MTOOLS_SKIP_CHECK=1", "MTOOLS_LOWER_CASE=0", "MTOOLS_NO_VFAT=0",
    "MTOOLS_NAME_NUMERIC_TAIL=1", "LC_ALL=C.UTF-8",
};

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const char* o : kOverrides) overridden = overridden || std::string_view(o).starts_with(std::string(name) + "=");
        if (!overridden) env.emplace_back(entry);
    }
    env.insert(env.end(), std::begin(kOverrides), std::end(kOverrides));
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

struct Child {
    pid_t pid = -1;
    int out = -1, err = -1;
};

}  // namespace

std::string ToolRun::reason() const {
    std::string line = err.substr(0, err.find('\n'));
    if (line.empty()) line = status < 0 ? "the program did not finish" : "it failed with status " + std::to_string(status);
    return line;
}

std::vector<ToolRun> runTools(const std::vector<std::vector<std::string>>& commands) {
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp = pointers(env);
    std::vector<ToolRun> runs(commands.size());
    std::vector<Child> children(commands.size());

    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::vector<std::string> args = commands[i];
        std::vector<char*> argv = pointers(args);
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            runs[i].err = std::strerror(errno);
            continue;
        }
        if (::pipe2(err, O_CLOEXEC) != 0) {
            runs[i].err = std::strerror(errno);
            ::close(out[0]);
            ::close(out[1]);
            continue;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        pid_t pid;
        int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        if (failed != 0) {
            runs[i].err = std::string(argv[0]) + " could not be started: " + std::strerror(failed) +
                          " (is the mtools package installed?)";
            ::close(out[0]);
            ::close(err[0]);
            continue;
        }
        children[i] = {pid, out[0], err[0]};
    }

    // Both pipes of every child are drained together, so none blocks on a full one.
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<std::pair<std::size_t, bool>> owner;  // child, standard output?
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i].out >= 0) fds.push_back({children[i].out, POLLIN, 0}), owner.push_back({i, true});
            if (children[i].err >= 0) fds.push_back({children[i].err, POLLIN, 0}), owner.push_back({i, false});
        }
        if (fds.empty()) break;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            auto [i, isOut] = owner[k];
            int& fd = isOut ? children[i].out : children[i].err;
            char buffer[1 << 15];
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) (isOut ? runs[i].out : runs[i].err).append(buffer, std::size_t(n));
            else if (n == 0 || errno != EINTR) ::close(std::exchange(fd, -1));
        }
    }
    for (Child& child : children) {
        if (child.out >= 0) ::close(child.out);
        if (child.err >= 0) ::close(child.err);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].pid < 0) continue;
        int status = 0;
        while (::waitpid(children[i].pid, &status, 0) < 0 && errno == EINTR) {
        }
        runs[i].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return runs;
}

ToolRun runTool(const std::vector<std::string>& command) { return runTools({command}).front(); }

}  // namespace vistrel::fs
