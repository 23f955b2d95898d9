// vistrel status: the installed screens and the sets that hold them; which
// Windows drive C: holds, and whether it shows its start-up screen.

#include <cctype>

#include "cli/LibraryCommands.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/ScreenOnDrive.h"
#include "cli/SetNames.h"
#include "library/ScreenSlots.h"
#include "library/WindowsDrive.h"
#include "library/commands/LibraryListing.h"
#include "library/commands/RandomizeSwitch.h"
#include "platform/fs/ReadBound.h"

namespace vistrel::cli {

int status(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"status", {}, {}, 0, 0, ""}, library, exit)) return exit;

    // A drive that cannot be read says so: its screens are not "not installed".
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = library.values.installPath(slot);
        if (const fs::Status usable = library.fs.usable(installed); !usable)
            return fail(call, "status",
                        std::string("drive ") + char(std::toupper(static_cast<unsigned char>(installed[0]))) +
                            ": cannot be read: " + shown(usable.error().message()));
    }

    const std::vector<ListedFolder> folders = listLibrary(library.fs, library.values);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string installed = library.values.installPath(slot);
        if (!library.fs.exists(installed, fs::Filter::Hidden)) {
            call.out << shown(installed) << ": not installed\n";
            continue;
        }
        auto bytes = library.fs.readFile(installed);
        // Never read whole, so not compared; the other screens are still told.
        if (!bytes && bytes.error().code == fs::ErrorCode::TooLarge) {
            call.out << shown(installed) << ": larger than any screen (over " << (fs::kMaxReadBytes >> 20)
                     << " MB), not compared with the sets\n";
            continue;
        }
        if (!bytes) {
            exit = fail(call, "status", bytes.error().message());
            continue;
        }
        std::vector<std::string> matches;
        for (const ListedFolder& folder : folders) {
            if (folder.kind == ListedFolder::Kind::Group) continue;
            const std::string screen = library.values.LibraryRoot + folder.key + slotFile(slot);
            // The size first: most screens differ there, and are not read.
            const auto candidate = screenOnDrive(library.fs, screen);
            if (!candidate || candidate->size != bytes->size()) continue;
            if (auto other = library.fs.readFile(screen); other && *other == *bytes) matches.push_back(shownName(folder.key));
        }
        call.out << shown(installed) << ": ";
        if (matches.empty()) call.out << "in no set of the library\n";
        for (std::size_t i = 0; i < matches.size(); ++i) call.out << (i ? ", " : "as in ") << matches[i];
        if (!matches.empty()) call.out << '\n';
    }
    call.out << "Random sets at log-on: " << (randomizeIsOn(library.fs, library.values) ? "on" : "off") << '\n';
    // Of Windows 95, 98 and ME: which one, and whether it shows the start-up screen at all.
    if (const BootDriveLook look = lookAtDriveC(library.fs, library.values);
        look.system == WindowsSystem::Windows9x) {
        call.out << "Windows version: " << versionText(look.version) << '\n';
        call.out << startupScreenLine(StartupScreenSetting{look.startupScreenOff, std::nullopt}, library.values) << '\n';
    }
    return exit;
}

}  // namespace vistrel::cli
