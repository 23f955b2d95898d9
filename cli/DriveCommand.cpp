/*
 * Shows, finds, maps and unmaps the drive letters. drive() reads the arguments, refuses
 * combinations that make no sense, and hands over to one of four functions: show, find, forget or
 * choose. The finder functions do the searching, checking and writing of drives.ini; the code here
 * puts their results into words or JSON. No state is kept between calls: the environment is read
 * from the process each time. Results go to the call's out, and notes and failures to its err.
 */
#include "cli/DriveCommand.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/JsonText.h"
#include "cli/Reporting.h"
#include "finder/CandidateText.h"
#include "finder/DiskKind.h"
#include "finder/DriveSetting.h"
#include "finder/FindDisks.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

namespace {

using finder::Candidate;
using finder::FatVolumeLook;
using finder::clueText;
using finder::screensText;
using finder::sizeText;
using finder::volumeText;

// In the order of FatVolumeLook's screens array: printJson uses one slot number for both, so the
// two must stay in step.
constexpr const char* kScreenNames[] = {"logo.sys", "logow.sys", "logos.sys"};

// Fixed words for the "kind" field of the JSON, apart from finder::kindName, which words the kind
// for people. Scripts may compare these, so changing one changes the output format.
std::string_view kindToken(finder::DiskKind kind) {
    switch (kind) {
        case finder::DiskKind::Unknown: return "unknown";
        case finder::DiskKind::Folder: return "folder";
        case finder::DiskKind::Raw: return "raw";
        case finder::DiskKind::FixedVhd: return "fixed-vhd";
        case finder::DiskKind::DynamicVhd: return "dynamic-vhd";
        case finder::DiskKind::DifferencingVhd: return "differencing-vhd";
        case finder::DiskKind::Qcow2: return "qcow2";
        case finder::DiskKind::Vdi: return "vdi";
        case finder::DiskKind::Vmdk: return "vmdk";
        case finder::DiskKind::Vhdx: return "vhdx";
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new kind has no case here.
    return "raw";
}

// Whether the volume can be started from is asked first: one that cannot is a "logical-drive",
// whatever its system field holds.
std::string_view systemToken(const FatVolumeLook& volume) {
    if (!volume.bootable) return "logical-drive";
    switch (volume.system) {
        case WindowsSystem::None: return "none";
        case WindowsSystem::Dos: return "dos";
        case WindowsSystem::Windows3: return "windows-3";
        case WindowsSystem::Windows9x: return "windows-9x";
    }
    return "none";
}

// What named the disk, with the settings file in brackets when there is one; the caller escapes
// the joined text.
std::string originText(const finder::Origin& origin) {
    return origin.settings.empty() ? origin.what : origin.what + " (" + origin.settings.string() + ")";
}

// Builds one line from optional parts. A folder gets its kind but no size, and an unknown kind
// gets neither, so such a candidate with a problem reads "PATH: cannot be used: REASON; seen in:
// ...".
void printCandidate(std::ostream& out, const Candidate& c) {
    out << fs::escapedText(c.path.string()) << ": ";
    if (c.kind != finder::DiskKind::Unknown) out << finder::kindName(c.kind);
    if (c.kind != finder::DiskKind::Unknown && c.kind != finder::DiskKind::Folder) out << ", " << sizeText(c.size);
    // The "; " is needed only when a kind was printed before it; otherwise the problem follows the
    // path's colon directly.
    if (!c.problem.empty())
        out << (c.kind != finder::DiskKind::Unknown ? "; " : "") << "cannot be used: " << fs::escapedText(c.problem);
    for (const FatVolumeLook& volume : c.volumes) out << "; " << volumeText(volume);
    out << "; seen in: ";
    for (std::size_t i = 0; i < c.foundBy.size(); ++i) out << (i ? ", " : "") << fs::escapedText(originText(c.foundBy[i]));
    out << '\n';
}

// An empty string stands for "not there" in the finder's results; as null, a reader of the JSON
// need not know that.
std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : jsonText(text); }

// Writes the array by hand, one candidate to a line. Strings of outside origin pass through
// jsonText or jsonOrNull; what is put between quotes directly comes from the fixed words in this
// file or is a single drive letter.
void printJson(std::ostream& out, const std::vector<Candidate>& candidates) {
    out << "[";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        out << (i ? ",\n" : "\n") << "  {\"path\": " << jsonText(c.path.string()) << ", \"kind\": \"" << kindToken(c.kind)
            << "\", \"size\": " << c.size << ", \"fileSize\": " << c.fileSize
            << ", \"likelyWindows95\": " << (c.likelyWindows95() ? "true" : "false")
            << ", \"problem\": " << jsonOrNull(c.problem) << ", \"volumes\": [";
        for (std::size_t v = 0; v < c.volumes.size(); ++v) {
            const FatVolumeLook& volume = c.volumes[v];
            // The file that gave the Windows folder away, or null when the clue is neither of the
            // two.
            const char* clue = volume.clue == finder::WindowsClue::MsDosSys ? "\"MSDOS.SYS\""
                               : volume.clue == finder::WindowsClue::WinCom ? "\"WIN.COM\""
                                                                             : "null";
            // A letter of zero means the volume has none and is written as null; 'D' becomes "D:".
            out << (v ? ", " : "") << "{\"partition\": " << volume.partition << ", \"letter\": "
                << (volume.letter ? "\"" + std::string(1, volume.letter) + ":\"" : std::string("null"))
                << ", \"system\": \"" << systemToken(volume) << "\""
                << ", \"windowsFolder\": " << jsonOrNull(volume.windowsFolder) << ", \"windowsFoundBy\": " << clue
                << ", \"screens\": {";
            for (int slot = 0; slot < 3; ++slot)
                out << (slot ? ", " : "") << '"' << kScreenNames[slot] << "\": " << (volume.screens[slot] ? "true" : "false");
            out << "}, \"problem\": " << jsonOrNull(volume.problem);
            // Of Windows 95, 98 and ME only: which one, and whether MSDOS.SYS shows the start-up screen.
            const bool windows9x = volume.bootable && volume.system == WindowsSystem::Windows9x;
            // Both this field and startupScreen are null unless the volume is bootable and holds
            // Windows 95, 98 or ME, so a reader can tell "does not apply" from an answer. Inside
            // the object, name and winVer can each be null as well.
            out << ", \"windowsVersion\": ";
            if (windows9x)
                out << "{\"name\": " << jsonOrNull(volume.version.name) << ", \"winVer\": " << jsonOrNull(volume.version.winVer)
                    << "}";
            else
                out << "null";
            out << ", \"startupScreen\": " << (!windows9x ? "null" : volume.startupScreenOff ? "\"off\"" : "\"on\"") << "}";
        }
        out << "], \"foundBy\": [";
        for (std::size_t o = 0; o < c.foundBy.size(); ++o)
            out << (o ? ", " : "") << "{\"what\": " << jsonText(c.foundBy[o].what)
                << ", \"settings\": " << jsonOrNull(c.foundBy[o].settings.string()) << "}";
        out << "]}";
    }
    // The opening bracket has no line break after it, so an empty list comes out as "[]" on one
    // line; otherwise the closing bracket gets a line of its own.
    out << (candidates.empty() ? "]\n" : "\n]\n");
}

// Finding nothing is an answer and not a failure: the status is kExitOk either way, and with json
// the output is then an empty array.
int find(const Invocation& call, bool json) {
    const finder::FindResult found = finder::findWindowsDisks(finder::FindPlaces::fromProcess());
    // Notes go to err, so that standard output stays one valid JSON array when json is set.
    for (const std::string& note : found.notes) call.err << "vistrel drive: " << fs::escapedText(note) << '\n';
    if (json) {
        printJson(call.out, found.candidates);
    } else if (found.candidates.empty()) {
        call.out << "No disk image, folder or mounted FAT file system that could be drive C: was found.\n";
    } else {
        for (const Candidate& candidate : found.candidates) printCandidate(call.out, candidate);
    }
    return kExitOk;
}

// One block for each mapping, with " (default)" after those that do not come from drives.ini. The
// Windows folder line is left out when the drive has none.
int show(const Invocation& call) {
    for (const finder::MappedDrive& drive : finder::describeMappedDrives(fs::Environment::fromProcess())) {
        call.out << drive.mount.prefix << " = " << fs::escapedText(finder::mountValue(drive.mount))
                 << (drive.fromFile ? "" : " (default)") << "\n    " << drive.what << '\n';
        if (!drive.windowsFolder.empty())
            call.out << "    Windows folder: " << fs::shownPath(drive.windowsFolder) << (drive.windowsFolderThere ? "" : " (not there)")
                     << '\n';
        // writable holds the reason against writing: empty means the drive can be written.
        call.out << "    "
                 << (drive.writable.empty() ? "can be written now" : "cannot be written now: " + fs::escapedText(drive.writable))
                 << '\n';
    }
    return kExitOk;
}

// Takes the letter's mapping out of drives.ini. removed tells a mapping taken out from one that
// was never there; the second is still a success, since the result is what was asked for.
int forget(const Invocation& call, char letter) {
    const fs::Environment env = fs::Environment::fromProcess();
    bool removed = false;
    if (const fs::Status done = finder::forgetDrive(env, letter, removed); !done)
        return fail(call, "drive", done.error().message() + "; nothing was changed");
    const std::string prefix = std::string(1, letter) + ":\\";
    if (!removed) {
        call.out << finder::drivesIniPath(env).string() << " maps no " << prefix << "; nothing to take out.\n";
        return kExitOk;
    }
    call.out << "Took " << prefix << " out of " << finder::drivesIniPath(env).string() << ".\n";
    // The mounts are loaded afresh after the removal, so a match here is what the letter falls
    // back to. A letter without a default gets no such line.
    for (const fs::Mount& mount : fs::loadMounts(env).mounts)
        if (mount.prefix == prefix) call.out << prefix << " is " << mount.host.string() << " again, as by default.\n";
    return kExitOk;
}

// Checks first and writes second: checkDrive looks at the path and works out the partition and the
// volume, and only its accepted result reaches writeDriveChoice. Everything told afterwards is
// read from that same choice, not from a second look at the disk.
int choose(const Invocation& call, char letter, const std::string& path) {
    const auto choice = finder::checkDrive(letter, path, finder::FindPlaces::fromProcess());
    if (!choice)
        return fail(call, "drive",
                    fs::escapedText(choice.error().path) + ": " + fs::escapedText(choice.error().reason) +
                        "; nothing was changed");
    const fs::Environment env = fs::Environment::fromProcess();
    if (const fs::Status written = finder::writeDriveChoice(env, *choice); !written)
        return fail(call, "drive", fs::escapedText(written.error().message()) + "; nothing was changed");

    const FatVolumeLook& volume = choice->volume;
    const std::string image = fs::escapedText(choice->path.string());
    call.out << letter << ":\\ is now ";
    // Three wordings: a folder; an image with a partition number above 0, as "partition 2 of the
    // ..."; and an image without one, named as a whole.
    if (!choice->image) call.out << "the folder " << image;
    else if (choice->partition > 0)
        call.out << "partition " << choice->partition << " of the " << finder::kindName(choice->kind) << ' ' << image;
    else
        call.out << "the " << finder::kindName(choice->kind) << ' ' << image;
    call.out << " (" << fs::escapedText(finder::drivesIniPath(env).string()) << ").\n";
    // These letters were not asked for: the choice brings them along when the Windows folder lies
    // on another partition of the same disk, and the user is told of each.
    for (const fs::DriveLetter& other : volume.otherLetters)
        call.out << other.letter << ":\\ is now partition " << other.partition << " of it, which holds the Windows folder.\n";
    // A missing Windows folder is mentioned only for C, where a default folder then applies; for
    // another letter nothing is said.
    if (!volume.windowsFolder.empty()) {
        call.out << "Windows folder: " << fs::shownPath(volume.windowsFolder) << " (" << clueText(volume.clue) << ").\n";
        call.out << "Screens installed: " << screensText(volume) << ".\n";
    } else if (letter == 'C') {
        call.out << "No Windows folder was found on it (no MSDOS.SYS naming one, no folder holding WIN.COM); "
                    "the Windows folder is C:\\WINDOWS.\n";
    }
    // Does not depend on the folder test above: the version and the start-up screen setting are
    // told even when no Windows folder was found.
    if (letter == 'C' && volume.system == WindowsSystem::Windows9x) {
        call.out << "Windows version: " << versionText(volume.version) << ".\n";
        if (volume.startupScreenOff)
            call.out << "The start-up screen is turned off (Logo=0 in MSDOS.SYS): Windows shows no logo.sys, whatever "
                        "is installed; 'vistrel startup-screen on' turns it on.\n";
    }
    return kExitOk;
}

}  // namespace

// The order of the tests matters. Flags that do not go together are refused first, then --find
// returns, then a call without operands, so that from driveLetter on there are one or two operands
// and the first can be read without a check.
int drive(const Invocation& call) {
    int status = kExitOk;
    const auto args = readArguments(call, {"drive", {"--find", "--json", "--forget"}, {}, 0, 2, ""}, status);
    if (!args) return status;
    const bool finding = args->has("--find"), forgetting = args->has("--forget");
    // Catches --json with --forget as well, since that too lacks --find.
    if (args->has("--json") && !finding) return usageError(call, "drive", "--json goes with --find");
    if (finding) {
        if (forgetting) return usageError(call, "drive", "--find and --forget do not go together");
        if (!args->operands.empty()) return usageError(call, "drive", "unexpected argument '" + args->operands[0] + "'");
        return find(call, args->has("--json"));
    }
    if (args->operands.empty()) {
        if (forgetting) return usageError(call, "drive", "--forget needs a drive letter, such as C:");
        return show(call);
    }
    const auto letter = finder::driveLetter(args->operands[0]);
    // Checked for --forget and for a new mapping alike, before either changes drives.ini.
    if (!letter) return usageError(call, "drive", "'" + args->operands[0] + "' is no drive letter, such as C:");
    if (forgetting) {
        if (args->operands.size() > 1) return usageError(call, "drive", "--forget takes no folder or disk image");
        return forget(call, *letter);
    }
    // A letter alone asks for nothing: drive D: is bad usage and does not show that one drive.
    if (args->operands.size() < 2) return usageError(call, "drive", "give a folder or disk image for " + args->operands[0] + ", or --forget");
    return choose(call, *letter, args->operands[1]);
}

}  // namespace vistrel::cli
