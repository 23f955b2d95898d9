// vistrel list: the library in the order of the window's tree.

#include <algorithm>

#include "cli/JsonText.h"
#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/ScreenOnDrive.h"
#include "cli/SetNames.h"
#include "library/ScreenSlots.h"
#include "library/commands/DrawSettings.h"
#include "library/commands/LibraryListing.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

// Goes over the folders twice, first to measure the names and then to print. Both output forms run
// through the same loop, so a change to one branch needs a look at the other.
int list(const Invocation& call) {
    int status = kExitOk;
    Library library;
    const auto args = start(call, {"list", {"--json"}, {}, 0, 0, ""}, library, status);
    if (!args) return status;

    int leftOut = 0;
    // leftOut receives the number of folders that did not fit. It is kept until the end so that
    // what could be listed is printed first.
    const std::vector<ListedFolder> folders = listLibrary(library.fs, library.values, &leftOut);
    const bool json = args->has("--json");
    // Read once for all folders, rather than opening the settings again for each.
    const DrawSettings draw = readDrawSettings(library.fs, library.values.IniPath);
    // Names as a terminal shows them safely; JSON has them exact.
    const auto nameOf = [json](const ListedFolder& folder) {
        // Escaping changes the length, as one control byte becomes the four characters of <HH>, so
        // the width has to be measured on this text and not on the key.
        return json ? shownName(folder.key) : fs::escapedText(shownName(folder.key));
    };
    std::size_t width = 0;
    // The longest name sets the column. With a longest name of 12 bytes, one of 5 gets 12 + 2 - 5
    // = 9 spaces; the longest gets 2, so the unsigned subtraction below cannot wrap.
    for (const ListedFolder& folder : folders) width = std::max(width, nameOf(folder).size());

    if (json) call.out << "[";
    bool first = true;
    for (const ListedFolder& folder : folders) {
        const std::string name = nameOf(folder);
        const char* kind = folder.kind == ListedFolder::Kind::Group       ? "group"
                           : folder.kind == ListedFolder::Kind::Originals ? "originals"
                           : folder.kind == ListedFolder::Kind::Default   ? "default"
                                                                          : "set";
        if (json) {
            call.out << (first ? "\n" : ",\n") << "  {\"name\": " << jsonText(name) << ", \"kind\": \"" << kind << "\"";
        } else {
            call.out << name << std::string(width + 2 - name.size(), ' ');
        }
        first = false;
        // Hides the outer counter of the same name until the end of the loop body. The mark is
        // shown for groups and sets alone, as the Originals and Default are never drawn.
        const bool leftOut = draw.isLeftOut(folder.key) &&
                             (folder.kind == ListedFolder::Kind::Group || folder.kind == ListedFolder::Kind::Set);
        if (json && leftOut) call.out << ", \"leftOut\": true";
        const char* leftOutText = leftOut ? "  (left out of random)\n" : "\n";
        if (folder.kind == ListedFolder::Kind::Group) {
            // A group has no screens array, so its JSON object is closed here; its sets are
            // entries of their own.
            call.out << (json ? "}" : "group" + std::string(leftOutText));
            continue;
        }
        if (json) call.out << ", \"screens\": [";
        bool any = false;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const std::string fileName(kScreenSlots[slot].fileName);
            const auto screen = screenOnDrive(library.fs, library.values.LibraryRoot + folder.key + fileName);
            // A slot without a screen is passed over, while a screen whose check failed is still
            // listed.
            if (!screen) continue;
            // A check that failed gives its reason as the single problem, so such a file counts as
            // not showable.
            const std::vector<std::string> problems =
                screen->check ? screen->check->problems : std::vector<std::string>{screen->check.error().reason};
            if (json) {
                call.out << (any ? ", " : "") << "{\"file\": " << jsonText(fileName)
                         << ", \"showable\": " << (problems.empty() ? "true" : "false") << ", \"problems\": [";
                for (std::size_t i = 0; i < problems.size(); ++i) call.out << (i ? ", " : "") << jsonText(problems[i]);
                call.out << "]}";
            } else {
                call.out << (any ? ", " : "") << fileName;
                if (!problems.empty()) {
                    call.out << " (Windows cannot show it: ";
                    for (std::size_t i = 0; i < problems.size(); ++i) call.out << (i ? "; " : "") << shown(problems[i]);
                    call.out << ")";
                }
            }
            any = true;
        }
        // In plain text, any tells whether file names already stand on the line; if none do, "no
        // screens" fills the place before the mark and the line break.
        call.out << (json ? "]}" : any ? leftOutText : "no screens" + std::string(leftOutText));
    }
    // With no folders, first is still true and the output is "[]" on one line.
    if (json) call.out << (first ? "]\n" : "\n]\n");
    // The marks of sets left out of random are among what it could not read.
    tellUnreadableSettings(call, "list", library);
    // Comes after the array is closed, so the JSON is complete even when the status tells of a
    // failure.
    if (leftOut > 0)
        return fail(call, "list",
                    "The library holds more folders than Vistrel can list. Folders left out: " + std::to_string(leftOut) + ".");
    return kExitOk;
}

}  // namespace vistrel::cli
