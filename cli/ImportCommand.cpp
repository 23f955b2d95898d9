/*
 * Imports archives, folders and pictures into the library as new sets, or with --dry-run tells
 * what would be made. The arguments are read first, then the library is opened, the group looked
 * up and a request handed to import::importPacks, which does the work and returns a report. That
 * report is the only source of the output: it is printed as text or as JSON, and its problems and
 * sets decide the exit status.
 */
#include "cli/ImportCommand.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "cli/JsonText.h"
#include "cli/OpenLibrary.h"
#include "cli/Reporting.h"
#include "cli/SetNames.h"
#include "imaging/ScreenMaking.h"
#include "library/ScreenSlots.h"
#include "library/commands/FolderName.h"
#include "library/commands/Keys.h"
#include "library/import/ImportPacks.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/ShownFile.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

namespace {

// files holds absolute paths; group is the name as typed, empty when --group was not given, and is
// turned into a key only once the library is open.
struct ImportArguments {
    std::vector<std::filesystem::path> files;
    std::optional<std::string> group;
    bool dryRun = false, json = false;
};

// Reads import's arguments; nullopt after a usage error was told, with the status.
std::optional<ImportArguments> parseImport(const Invocation& call, int& status) {
    // At least one operand is required, with no upper limit.
    const auto args = readArguments(
        call, {"import", {"--dry-run", "--json"}, {"--group"}, 1, kAnyNumber,
               "give the archives, folders or pictures to import"},
        status);
    if (!args) return std::nullopt;
    ImportArguments parsed;
    // Named from the folder the command was started in, before --library moves it.
    std::error_code ec;
    // Normalising works on the text alone: from /home/u, "packs/../a.zip" becomes /home/u/a.zip
    // without a look at the disk.
    for (const std::string& file : args->operands)
        parsed.files.push_back(std::filesystem::absolute(file, ec).lexically_normal());
    parsed.group = args->value("--group");
    parsed.dryRun = args->has("--dry-run");
    parsed.json = args->has("--json");
    return parsed;
}

// Every name from a pack escaped, so that none can act on the terminal or
// split a line; each new set by its folder, where the user finds it.
void printText(const Invocation& call, const fs::FileSystem& fs, const std::string& libraryRoot,
               const import::ImportReport& report, bool dryRun) {
    // Prints the sets and the skipped files but not the problems, which importPacks writes to err
    // for both forms of output.
    for (const import::ImportedSet& set : report.sets) {
        call.out << (dryRun ? "Would make the set " : "Made the set ") << fs::shownFile(fs, libraryRoot + set.key) << '\n';
        for (const import::ImportedScreen& screen : set.screens)
            call.out << "  " << kScreenSlots[screen.slot].fileName << (screen.converted ? ": converted from " : ": copied from ")
                     << fs::escapedText(screen.from) << '\n';
    }
    for (const import::SkippedFile& skipped : report.skipped)
        call.out << "Skipped " << fs::escapedText(skipped.file) << ": " << fs::escapedText(skipped.reason) << '\n';
}

// The same report as one JSON object on one line. Names go out through jsonText and not
// escapedText, so a script gets them back as they are. Each set appears as its name, as the name
// shown to users and as its folder, the library root joined directly to the key.
void printJson(const Invocation& call, const std::string& libraryRoot, const import::ImportReport& report, bool dryRun) {
    call.out << "{\"dry_run\": " << (dryRun ? "true" : "false") << ", \"sets\": [";
    for (std::size_t i = 0; i < report.sets.size(); ++i) {
        const import::ImportedSet& set = report.sets[i];
        call.out << (i ? ", " : "") << "{\"name\": " << jsonText(set.name) << ", \"set\": " << jsonText(shownName(set.key))
                 << ", \"folder\": " << jsonText(libraryRoot + set.key) << ", \"screens\": [";
        for (std::size_t k = 0; k < set.screens.size(); ++k)
            call.out << (k ? ", " : "") << "{\"file\": " << jsonText(kScreenSlots[set.screens[k].slot].fileName)
                     << ", \"from\": " << jsonText(set.screens[k].from)
                     << ", \"converted\": " << (set.screens[k].converted ? "true" : "false") << "}";
        call.out << "]}";
    }
    call.out << "], \"skipped\": [";
    for (std::size_t i = 0; i < report.skipped.size(); ++i)
        call.out << (i ? ", " : "") << "{\"file\": " << jsonText(report.skipped[i].file)
                 << ", \"reason\": " << jsonText(report.skipped[i].reason) << "}";
    call.out << "], \"problems\": [";
    // The problems are told here and again on err, so a script that reads only standard output
    // misses none.
    for (std::size_t i = 0; i < report.problems.size(); ++i) call.out << (i ? ", " : "") << jsonText(report.problems[i]);
    call.out << "]}\n";
}

}  // namespace

// Order matters at both ends: the arguments are parsed before the library is opened, and the
// report is printed before the status is worked out, so that even a failed import tells what was
// made.
int importPacks(const Invocation& call) {
    int status = kExitOk;
    const auto parsed = parseImport(call, status);
    if (!parsed) return status;
    Library library;
    if (!openLibrary(call, "import", library)) return kExitFailure;
    fs::FileSystem& fs = library.fs;
    const std::string& libraryRoot = library.values.LibraryRoot;

    import::ImportRequest request;
    request.paths = parsed->files;
    request.dryRun = parsed->dryRun;
    // The importer gets the conversion of pictures as a function in the request and calls on
    // imaging only through it.
    request.makeScreen = imaging::screenMaker();
    // The group must exist and be a group, not a set; both are settled before importPacks runs, so
    // a wrong name stops the import with nothing made. Without --group the request keeps its
    // default groupKey.
    if (parsed->group) {
        std::string key;
        if (auto failed = lookUp(call, "import", library, *parsed->group, "group", key)) return *failed;
        if (!isGroupKey(fs, libraryRoot, key)) return fail(call, "import", libraryPath(library, keyPath(key)) + " is no group");
        request.groupKey = key;
    }

    const import::ImportReport report = import::importPacks(fs, libraryRoot, request);
    if (parsed->json)
        printJson(call, libraryRoot, report, parsed->dryRun);
    else
        printText(call, fs, libraryRoot, report, parsed->dryRun);
    // After what went to standard output, so that a terminal shows the two in order.
    call.out.flush();
    for (const std::string& problem : report.problems) call.err << "vistrel import: " << shown(problem) << '\n';
    // Only when there are no problems either: otherwise those, already told above, explain why no
    // set was made.
    if (report.sets.empty() && report.problems.empty())
        return fail(call, "import", "no screens found to import; nothing was made");
    // One problem is enough for kExitFailure, even when other sets were made. Skipped files alone
    // do not count: two sets made and three files skipped is still kExitOk.
    return report.problems.empty() ? kExitOk : kExitFailure;
}

}  // namespace vistrel::cli
