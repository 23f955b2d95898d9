#include "cli/ScreenCommands.h"

#include "library/ScreenCheck.h"

namespace vistrel::cli {

namespace {

// The arguments that are files: everything after a leading "--" is one, and
// before it an argument that starts with '-' is an option none of these
// commands knows.
bool takeFiles(const Invocation& call, std::string_view command, std::vector<std::string>& files, int& status) {
    bool optionsDone = false;
    for (const std::string& arg : call.args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            status = usageError(call, command, "unknown option '" + arg + "'");
            return false;
        } else {
            files.push_back(arg);
        }
    }
    return true;
}

}  // namespace

int check(const Invocation& call) {
    std::vector<std::string> files;
    int status = kExitOk;
    if (!takeFiles(call, "check", files, status)) return status;
    if (files.empty()) return usageError(call, "check", "no file given");
    for (const std::string& file : files) {
        const fs::Result<ScreenCheck> checked = checkScreenFile(file);
        if (!checked) {
            call.err << "vistrel check: " << file << ": " << checked.error().reason << '\n';
            status = kExitFailure;
            continue;
        }
        call.out << file << ": " << describeScreen(*checked) << '\n';
        if (!checked->showable()) status = kExitFailure;
    }
    return status;
}

}  // namespace vistrel::cli
