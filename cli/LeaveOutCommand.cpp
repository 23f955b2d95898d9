// vistrel leave-out and take-in: a set or group kept out of the random draw,
// or taken back into it, as the window's Leave Out of Random does.

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "library/commands/DrawSettings.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

namespace {

int mark(const Invocation& call, std::string_view command, bool out) {
    int status = kExitOk;
    Library library;
    const auto args = start(call, {command, {}, {}, 1, 1, "no set given"}, library, status);
    if (!args) return status;
    std::string key;
    if (auto failed = lookUp(call, command, library, args->operands[0], "set or group", key)) return *failed;
    if (key == "Originals\\" || key == "Default\\")
        return fail(call, command, "The Originals and the Default set are never drawn at random.");
    if (fs::Status set = setLeftOut(library.fs, library.values.IniPath, key, out); !set)
        return fail(call, command, Failure{"The mark could not be saved.", {set.error().message()}});
    call.out << (out ? "Left out of random: " : "Taken back into random: ") << fs::escapedText(shownName(key)) << '\n';
    return kExitOk;
}

}  // namespace

int leaveOut(const Invocation& call) { return mark(call, "leave-out", true); }
int takeIn(const Invocation& call) { return mark(call, "take-in", false); }

}  // namespace vistrel::cli
