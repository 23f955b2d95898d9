// The commands that read pictures, in the vistrel program: they run as
// vistrel-pictures, the same command line with Qt's picture readers, so that
// every other command starts without loading them. The process becomes
// vistrel-pictures (no shell), with the same arguments, output and status.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/ImportCommand.h"
#include "cli/LibraryCommands.h"
#include "cli/ScreenCommands.h"

namespace vistrel::cli {

namespace {

// Beside vistrel in the build tree; in lib/vistrel or libexec/vistrel beside
// bin/ when installed.
std::filesystem::path picturesProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "vistrel-pictures", folder.parent_path() / "libexec" / "vistrel" / "vistrel-pictures",
          folder.parent_path() / "lib" / "vistrel" / "vistrel-pictures"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    return folder / "vistrel-pictures";
}

int runWithPictures(const Invocation& call, const char* command) {
    const std::filesystem::path program = picturesProgram();
    std::vector<std::string> words{program.string()};
    if (!call.library.empty()) words.insert(words.end(), {"--library", call.library});
    words.emplace_back(command);
    words.insert(words.end(), call.args.begin(), call.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    call.out.flush();
    call.err.flush();
    ::execv(program.c_str(), argv.data());
    call.err << "vistrel " << command << ": cannot start " << program.string() << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
}

}  // namespace

int convert(const Invocation& call) { return runWithPictures(call, "convert"); }
int newSet(const Invocation& call) { return runWithPictures(call, "new-set"); }
int importPacks(const Invocation& call) { return runWithPictures(call, "import"); }

}  // namespace vistrel::cli
