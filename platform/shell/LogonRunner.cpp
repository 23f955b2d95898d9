/*
 * Turns the shortcuts of the Startup folder into processes, one at a time, and reports those that
 * fail. runStartupShortcuts takes the names from startupShortcuts, reads and parses each file, has
 * startCommand resolve it to a program, arguments and folder on the host, and hands these to
 * process::run. A failure at any of these steps goes through one local function, which writes the
 * line, notifies and counts; the loop then goes on with the next shortcut.
 */
#include "platform/shell/LogonRunner.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/fs/ShownFile.h"
#include "platform/fs/ShownText.h"
#include "platform/fs/WinPath.h"
#include "platform/process/Process.h"
#include "platform/shell/StartupShortcut.h"

namespace vistrel {

namespace {

std::string fileNameOf(const std::string& windowsPath) {
    std::size_t slash = windowsPath.find_last_of('\\');
    return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

// What a failed program said, as a notification shows it: its last line, as
// the Randomizer ends a failed run with the one line that names the failure.
std::string lastLine(const std::string& text) {
    // Line ends at the close are skipped first, so that a final newline does not yield an empty
    // line: in "a\nb\n" end is 2 and newline 1, so start is 2 and the result "b". Text of line
    // ends alone gives "".
    const std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

}  // namespace

fs::Result<StartCommand> startCommand(const fs::FileSystem& fs, const ShellLink& link,
                                      const std::filesystem::path& programFolder) {
    StartCommand command;
    const bool randomizer = fs::sameName(fileNameOf(link.target), "Randomizer.exe");
    if (randomizer) {
        command.program = programFolder / "Randomizer";
    } else {
        auto target = fs.hostPath(link.target);
        // A directory one may enter also passes X_OK, hence the separate directory test.
        if (!target || ::access(target->c_str(), X_OK) != 0 || std::filesystem::is_directory(*target))
            return fs::Error{fs::ErrorCode::NotFound, "start", link.target, "no program of that name"};
        command.program = *target;
    }
    auto folder = fs.hostPath(link.workingDirectory);
    if (!folder) return folder.error();
    command.workingDirectory = *folder;

    if (!randomizer) {
        // Links and ".." are resolved on both sides first, so that the comparison sees where the
        // files really lie.
        std::error_code ec;
        const auto program = std::filesystem::weakly_canonical(command.program, ec);
        const auto workingDirectory = std::filesystem::weakly_canonical(command.workingDirectory, ec);
        // Paths are compared by whole components: /data/lib contains /data/lib/bin/x, as the
        // mismatch comes only at its end, but not /data/library/x. The root is exempt because
        // every absolute path begins with it.
        if (workingDirectory != workingDirectory.root_path() &&
            std::mismatch(workingDirectory.begin(), workingDirectory.end(), program.begin(), program.end()).first ==
                workingDirectory.end())
            return fs::Error{fs::ErrorCode::AccessDenied, "start", link.target,
                             "a program inside its working directory is not started"};
    }

    // Any run of white space separates words and quotes do not group: -a "b c" gives three
    // arguments, -a, "b and c". An empty string gives none.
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

int runStartupShortcuts(const fs::FileSystem& fs, const std::filesystem::path& programFolder, std::ostream& err,
                        FailureNotifier& notifier) {
    int failures = 0;
    // Each shortcut by where it lies (the Startup folder is on Linux), and
    // every name escaped: a shortcut's name and target are anyone's to choose.
    auto fail = [&](const std::string& shortcut, const std::string& why, const std::string& said) {
        err << "vistrel-logon: " << fs::shownFile(fs, shortcut) << ": " << fs::shownPath(why) << '\n';
        notifier.notify("Vistrel: " + fs::escapedText(fileNameOf(shortcut)) + " failed at log-on",
                        fs::shownPath(said.empty() ? why : said));
        ++failures;
    };
    // A failure to start names the file as the user knows it too.
    auto startFailure = [&](const fs::Error& error) {
        return error.operation + " " + fs::knownPath(fs, error.path) + ": " + error.reason;
    };
    for (const std::string& shortcut : startupShortcuts(fs)) {
        auto text = fs.readFile(shortcut);
        // A file that cannot be read and one that does not parse both end as nullopt, and so get
        // the same message.
        auto link = text ? parseShellLink(*text) : std::nullopt;
        if (!link) {
            fail(shortcut, "not a shortcut", "");
            continue;
        }
        auto command = startCommand(fs, *link, programFolder);
        if (!command) {
            fail(shortcut, startFailure(command.error()), "");
            continue;
        }
        process::Launch launch;
        launch.argv = {command->program.string()};
        launch.argv.insert(launch.argv.end(), command->arguments.begin(), command->arguments.end());
        launch.workingDirectory = command->workingDirectory;
        // Standard error keeps its default, Capture, since lastLine needs its text for the
        // notification; it therefore reaches err only after the program has ended.
        launch.out = process::Stream::Inherit;
        const process::Run ran = process::run(launch);
        err << ran.err;
        // Exit status 0 matches neither branch. The second takes the ends without an exit status,
        // such as a program that did not start or was killed by a signal.
        if (ran.end == process::Run::End::Exited && ran.code != 0)
            fail(shortcut, "exited with status " + std::to_string(ran.code), lastLine(ran.err));
        else if (!ran.ok())
            fail(shortcut, command->program.string() + ": " + ran.ending(), lastLine(ran.err));
    }
    err.flush();
    return failures;
}

}  // namespace vistrel
