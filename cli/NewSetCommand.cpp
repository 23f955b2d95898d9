// vistrel new-set: a set made from pictures, as the New Set window makes it.

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "imaging/NewSetScreens.h"
#include "library/commands/Keys.h"
#include "library/commands/NewSet.h"
#include "platform/fs/ShownText.h"
#include "platform/fs/host/HostRead.h"

namespace vistrel::cli {

// Works in a fixed order: arguments, picture paths, library, group, pictures, plan, and only then
// the set. Nothing of the set is made before the plan is Ready.
int newSet(const Invocation& call) {
    int exit = kExitOk;
    // Calls readArguments and openLibrary apart, not start, because the paths must be resolved
    // between the two: openLibrary changes the working directory.
    const auto args = readArguments(call, {"new-set", {}, {"--group", "--logo", "--logow", "--logos"}, 1, 1, "no set name given"}, exit);
    if (!args) return exit;
    // Picture files are named from the folder the command was started in.
    std::array<std::string, kSlotCount> given;
    // Runs beside given, by slot: given keeps the words typed, for messages, and this the absolute
    // path, for the file calls.
    std::array<std::filesystem::path, kSlotCount> pictures;
    // The position is the slot number, so the order must stay that of the screen slots.
    const char* const options[] = {"--logo", "--logow", "--logos"};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!args->has(options[slot])) continue;
        given[slot] = *args->value(options[slot]);
        // An empty path means "not given" in the loop further down, so an empty value is refused
        // here and not silently dropped.
        if (given[slot].empty()) return usageError(call, "new-set", "option '" + std::string(options[slot]) + "' needs a file");
        std::error_code ec;
        // Started in /tmp/a, "../b/x.bmp" becomes /tmp/b/x.bmp and still names that file once the
        // library is the working directory.
        pictures[slot] = std::filesystem::absolute(given[slot], ec).lexically_normal();
    }
    Library library;
    if (!openLibrary(call, "new-set", library)) return kExitFailure;

    std::string target = "First";
    if (args->has("--group")) {
        if (auto failed = lookUp(call, "new-set", library, *args->value("--group"), "group", target)) return *failed;
        if (!isGroupKey(library.fs, library.values.LibraryRoot, target))
            return fail(call, "new-set", libraryPath(library, keyPath(target)) + " is no group");
    }

    ChosenScreens named;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (pictures[slot].empty()) continue;
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(pictures[slot], ec);
        // Tested before the picture is opened, since opening a pipe to read could wait without
        // end. A symbolic link is followed, so a link to a plain file passes.
        if (!std::filesystem::is_regular_file(status)) {
            struct stat st {};
            // The second stat gets the mode bits, from which a pipe or device can be named;
            // otherwise the system's error text is used if there is one.
            const std::string what = ::stat(pictures[slot].c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
                                         ? fs::notAPlainFile(st.st_mode)
                                         : ec ? ec.message() : "no such file";
            return fail(call, "new-set", given[slot] + ": " + what);
        }
        // The library code works with Windows paths, so a picture has to lie on a drive that is
        // mapped.
        named[slot] = library.fs.windowsPath(pictures[slot]);
        if (named[slot].empty()) return fail(call, "new-set", given[slot] + " is on no drive that drives.ini maps");
    }
    // A picture Windows cannot show is made into a screen first, in a
    // temporary file of the library that goes once the set is made.
    imaging::NewSetScreens screens(library.fs, library.values.LibraryRoot);
    int failedSlot = -1;
    std::string error;
    const auto prepared = screens.prepare(named, false, failedSlot, error);
    // failedSlot leads back to the name the user typed, not to a temporary file.
    if (!prepared) return fail(call, "new-set", given[failedSlot] + ": " + error + "; nothing was made");
    // Refers into prepared, and the screens behind it may be temporary files of screens, so both
    // must live until makeNewSet is done.
    const ChosenScreens& chosen = *prepared;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (screens.converted()[slot]) call.out << fs::escapedText(given[slot]) << ": converted into a screen Windows can show\n";

    const std::string& name = args->operands[0];
    const NewSetPlan plan = planNewSet(library.fs, library.values.LibraryRoot, name, target, chosen);
    switch (plan.check) {
        case NewSetCheck::Ready: break;
        case NewSetCheck::Nothing:
        case NewSetCheck::NoName: return usageError(call, "new-set", "no set name given");
        case NewSetCheck::NoScreen:
        case NewSetCheck::NotAllThree: return usageError(call, "new-set", newSetRefusal(plan.check));
        case NewSetCheck::NameTaken:
        case NewSetCheck::UnusableName: return fail(call, "new-set", newSetRefusal(plan.check));
    }
    const NewSetResult result = makeNewSet(library.fs, library.values.LibraryRoot, plan, chosen);
    // A set can be made and still have failures: each is told, the status becomes a failure, and
    // the line "Made the set" still follows.
    for (const Failure& failure : result.failures) exit = fail(call, "new-set", failure);
    if (!result.made) return kExitFailure;
    call.out << "Made the set " << shown(libraryPath(library, plan.folder)) << '\n';
    return exit;
}

}  // namespace vistrel::cli
