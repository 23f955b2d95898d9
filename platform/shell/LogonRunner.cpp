#include "platform/shell/LogonRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vistrel {

namespace {

bool sameNameIgnoringCase(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    return a == b;
}

std::string fileNameOf(const std::string& windowsPath) {
    std::size_t slash = windowsPath.find_last_of('\\');
    return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// What a failed program said, as a notification shows it: its last line, as
// the Randomizer ends a failed run with the one line that names the failure.
std::string lastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

void readAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) out.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR) return;
    }
}

}  // namespace

fs::Result<StartCommand> startCommand(const fs::FileSystem& fs, const ShellLink& link,
                                      const std::filesystem::path& programFolder) {
    StartCommand command;
    auto target = fs.hostPath(link.target);
    if (target && ::access(target->c_str(), X_OK) == 0 && !std::filesystem::is_directory(*target))
        command.program = *target;
    else if (sameNameIgnoringCase(fileNameOf(link.target), "Randomizer.exe"))
        command.program = programFolder / "Randomizer";
    else
        return fs::Error{fs::ErrorCode::NotFound, "start", link.target, "no program of that name"};

    auto folder = fs.hostPath(link.workingDirectory);
    if (!folder) return folder.error();
    command.workingDirectory = *folder;

    std::istringstream words(link.arguments);
    for (std::string word; words >> word;) command.arguments.push_back(word);
    return command;
}

std::vector<std::string> startupShortcuts(const fs::FileSystem& fs) {
    const std::string folder = startupFolder(fs);
    std::vector<std::string> links;
    fs::Listing listing = fs.list(folder + "\\*.lnk", fs::Filter::Normal);
    for (std::string name = listing.next(); !name.empty(); name = listing.next()) links.push_back(folder + "\\" + name);
    return links;
}

int runAndWait(const StartCommand& command, std::string& reason, std::string& errorOutput) {
    std::vector<std::string> argvText{command.program.string()};
    argvText.insert(argvText.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        reason = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    pid_t pid = 0;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    if (error != 0) {
        ::close(errorPipe[0]);
        reason = std::strerror(error);
        return -1;
    }
    readAll(errorPipe[0], errorOutput);
    ::close(errorPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runStartupShortcuts(const fs::FileSystem& fs, const std::filesystem::path& programFolder, std::ostream& err,
                        FailureNotifier& notifier) {
    int failures = 0;
    auto fail = [&](const std::string& shortcut, const std::string& why, const std::string& said) {
        err << "vistrel-logon: " << shortcut << ": " << why << '\n';
        notifier.notify("Vistrel: " + fileNameOf(shortcut) + " failed at log-on", said.empty() ? why : said);
        ++failures;
    };
    for (const std::string& shortcut : startupShortcuts(fs)) {
        auto text = fs.readFile(shortcut);
        auto link = text ? parseShellLink(*text) : std::nullopt;
        if (!link) {
            fail(shortcut, "not a shortcut", "");
            continue;
        }
        auto command = startCommand(fs, *link, programFolder);
        if (!command) {
            fail(shortcut, command.error().message(), "");
            continue;
        }
        std::string reason, errorOutput;
        const int status = runAndWait(*command, reason, errorOutput);
        err << errorOutput;
        if (status < 0)
            fail(shortcut, command->program.string() + ": " + reason, "");
        else if (status != 0)
            fail(shortcut, "exited with status " + std::to_string(status), lastLine(errorOutput));
    }
    err.flush();
    return failures;
}

}  // namespace vistrel
