/*
 * Finds this user's processes by walking /proc, and reads one process's arguments from there.
 */
#include "platform/process/UserProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

namespace vistrel::process {

void forEachUserProcess(const std::function<bool(pid_t)>& visit) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    const pid_t self = ::getpid();
    const uid_t uid = ::getuid();
    while (const dirent* entry = ::readdir(proc)) {
        const std::string_view name = entry->d_name;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must be a number: "self" fails to parse, and "12ab" stops before its end.
        if (error != std::errc() || end != name.data() + name.size() || pid == self) continue;
        struct stat owner {};
        // A stat that fails, as when the process ended after readdir, skips the entry instead of
        // ending the walk.
        if (::stat(("/proc/" + std::string(name)).c_str(), &owner) != 0 || owner.st_uid != uid) continue;
        if (!visit(pid)) break;
    }
    ::closedir(proc);
}

std::string commandLine(pid_t pid) {
    std::string text;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    // A command line longer than the buffer takes several reads; 0 marks its end.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

}  // namespace vistrel::process
