#include "platform/shell/LogonRunner.h"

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

int runAndWait(const StartCommand& command, std::string& reason) {
    std::vector<std::string> argvText{command.program.string()};
    argvText.insert(argvText.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());
    pid_t pid = 0;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        reason = std::strerror(error);
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vistrel
