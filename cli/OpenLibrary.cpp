/*
 * Settles which folder is the library, makes it the working directory and fixes the program values
 * from there, in that order, as fixProgramValues is handed no folder. start puts the reading of
 * the arguments before this, so bad usage neither makes nor opens a library.
 */
#include "cli/OpenLibrary.h"

#include <filesystem>
#include <system_error>

#include "cli/Reporting.h"
#include "library/Settings.h"
#include "platform/fs/LibraryFolder.h"

namespace vistrel::cli {

bool openLibrary(const Invocation& call, std::string_view command, Library& library) {
    const fs::Environment env = fs::Environment::fromProcess();
    std::filesystem::path folder = call.library;
    // The default library is made only when no folder was named; a named folder has to exist
    // already, or the change of directory fails.
    if (folder.empty()) {
        const fs::Result<std::filesystem::path> made = fs::makeDefaultLibrary(env);
        if (!made) {
            fail(call, command, "cannot use " + made.error().path + " as the library: " + made.error().reason);
            return false;
        }
        folder = *made;
    }
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        fail(call, command, "cannot use " + folder.string() + " as the library: " + ec.message());
        return false;
    }
    if (!fixProgramValues(library.values, library.fs, Program::Logo)) {
        const auto drivesIni = env.configHome / "vistrel" / "drives.ini";
        fail(call, command,
             "Vistrel cannot use the folder " + std::filesystem::current_path(ec).string() +
                 " as its library: no drive that " + drivesIni.string() + " maps holds it.");
        return false;
    }
    return true;
}

// Changes no status, so the calling command decides for itself whether it succeeded.
void tellUnreadableSettings(const Invocation& call, std::string_view command, const Library& library) {
    if (const std::string why = unreadableSettings(library.fs, library.values.IniPath); !why.empty())
        call.err << "vistrel " << command << ": " << shown(why) << '\n';
}

std::optional<CommandLine> start(const Invocation& call, const Syntax& syntax, Library& library, int& status) {
    auto args = readArguments(call, syntax, status);
    if (!args) return std::nullopt;
    if (!openLibrary(call, syntax.command, library)) {
        // openLibrary gives only yes or no, so the status is set here; for bad usage readArguments
        // has been handed it.
        status = kExitFailure;
        return std::nullopt;
    }
    return args;
}

}  // namespace vistrel::cli
