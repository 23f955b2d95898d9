/*
 * Carries out the commands that list, check, install, make, move and delete the sets of a library.
 * A command's arguments are parsed by a Syntax, the library is opened, names are turned into keys,
 * and the functions under library/commands do the work; results go to call.out, failures to
 * call.err, and the exit status is returned. Keys are paths below LibraryRoot that end in a
 * backslash, such as "G\Moon\". Opening the library can change the working directory of the whole
 * process, so relative file names must be made absolute before it. Commands that write installed
 * screens call prepareInstall first.
 */
#include "cli/LibraryCommands.h"

#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "imaging/PictureFile.h"
#include "imaging/ScreenConversion.h"
#include "library/ProgramValues.h"
#include "library/ScreenCheck.h"
#include "library/ScreenSlots.h"
#include "library/Settings.h"
#include "library/commands/DeleteSet.h"
#include "library/commands/FolderName.h"
#include "library/commands/Install.h"
#include "library/commands/Keys.h"
#include "library/commands/LibraryListing.h"
#include "library/commands/MoveSet.h"
#include "library/commands/NewGroup.h"
#include "library/commands/NewSet.h"
#include "library/commands/Originals.h"
#include "library/commands/RandomInstall.h"
#include "library/commands/RandomizeSwitch.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/host/HostTempFile.h"

namespace vistrel::cli {

namespace {

// What a command line may hold besides the command: flags, options with a
// value ("--group G" or "--group=G") and a number of plain arguments.
struct Syntax {
    std::string_view command;
    std::vector<std::string_view> flags;
    std::vector<std::string_view> valued;
    // Both bounds are inclusive: 0 and 0 refuse any plain argument, 1 and 1 ask for exactly one.
    std::size_t minArgs = 0, maxArgs = 0;
    std::string_view missing;  // the usage error when too few are given
};

struct Args {
    std::vector<std::string> plain;
    // Flags and options with a value share this map, a flag with an empty value. std::less<> lets
    // it be searched with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> options;
    bool has(std::string_view option) const { return options.find(option) != options.end(); }
    // Gives an empty text both for an option that is absent and for one given as "--group=", so a
    // caller that must tell them apart asks has() first.
    std::string value(std::string_view option) const {
        auto found = options.find(option);
        return found == options.end() ? std::string() : found->second;
    }
};

// The arguments by the syntax; nullopt after bad usage was told (status 2).
std::optional<Args> parse(const Invocation& call, const Syntax& syntax, int& status) {
    Args args;
    const auto known = [](const std::vector<std::string_view>& list, std::string_view name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    bool optionsDone = false;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const std::string& arg = call.args[i];
        // A lone "-" and an empty argument are too short to be options and count as plain, as does
        // whatever follows "--".
        if (optionsDone || arg.size() < 2 || arg.front() != '-') {
            args.plain.push_back(arg);
            continue;
        }
        // The first "--" is dropped; a second one is caught by the test above and kept as a plain
        // argument.
        if (arg == "--") {
            optionsDone = true;
            continue;
        }
        // Without "=" find gives npos, and substr then takes the whole argument as the name. The
        // split is at the first "=", so "--group=a=b" gives the value "a=b".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        // A flag with a value, such as "--json=1", does not match here and ends as an unknown
        // option.
        if (known(syntax.flags, name) && equals == std::string::npos) {
            // Indexing alone makes the entry, which is what has() looks for.
            args.options[name];
        } else if (known(syntax.valued, name)) {
            if (equals != std::string::npos) {
                args.options[name] = arg.substr(equals + 1);
            } else if (i + 1 < call.args.size()) {
                // Takes the next argument as the value even if it starts with "-", and steps over
                // it. An option given twice keeps its last value.
                args.options[name] = call.args[++i];
            } else {
                status = usageError(call, syntax.command, "option '" + name + "' needs a value");
                return std::nullopt;
            }
        } else {
            status = usageError(call, syntax.command, "unknown option '" + arg + "'");
            return std::nullopt;
        }
    }
    if (args.plain.size() < syntax.minArgs) {
        status = usageError(call, syntax.command, std::string(syntax.missing));
        return std::nullopt;
    }
    if (args.plain.size() > syntax.maxArgs) {
        // Names the first argument too many: with maxArgs 1 and the arguments A and B, plain[1] is
        // B.
        status = usageError(call, syntax.command, "unexpected argument '" + args.plain[syntax.maxArgs] + "'");
        return std::nullopt;
    }
    return args;
}

// One failure on standard error: the command, then what could not be done,
// then each reason on a line of its own.
int fail(const Invocation& call, std::string_view command, const Failure& failure) {
    call.err << "vistrel " << command << ": " << failure.heading << '\n';
    for (const std::string& reason : failure.reasons) call.err << "  " << reason << '\n';
    // Returning the status lets a caller write "return fail(...)". A caller that goes on after a
    // failure has to store it.
    return kExitFailure;
}

int fail(const Invocation& call, std::string_view command, const std::string& text) {
    return fail(call, command, Failure{text, {}});
}

// The library the command works on: the folder of --library or the working
// directory, which is made the working directory as the windows keep it.
struct Library {
    // The values stay empty until openLibrary has succeeded; nothing may build a path from them
    // before that.
    fs::FileSystem fs = fs::FileSystem::fromEnvironment();
    ProgramValues values;
};

// Moves into the folder of --library, asks which Windows path that folder has, and builds the
// other paths from it. When it returns false the reason has already been told, so the caller just
// exits with a failure.
bool openLibrary(const Invocation& call, std::string_view command, Library& library) {
    // Stays clear when no --library is given, so the test below passes and the current folder is
    // used.
    std::error_code ec;
    if (!call.library.empty()) std::filesystem::current_path(call.library, ec);
    if (ec) {
        fail(call, command, "cannot use " + call.library + " as the library: " + ec.message());
        return false;
    }
    // An empty answer means that no mapped drive holds the folder. Screens are addressed by
    // Windows paths, so the library could not be used.
    const std::string current = library.fs.currentDirectory();
    if (current.empty()) {
        const auto drivesIni = fs::Environment::fromProcess().configHome / "vistrel" / "drives.ini";
        fail(call, command,
             "Vistrel cannot use the folder " + std::filesystem::current_path(ec).string() +
                 " as its library: no drive that " + drivesIni.string() + " maps holds it.");
        return false;
    }
    ProgramValues& values = library.values;
    values.BootRoot = "c:\\";
    values.WinDir = GetWindowsDir(library.fs);
    values.LibraryRoot = current + "\\";
    values.CurLogoPath = values.BootRoot + std::string(kScreenSlots[0].fileName);
    values.CurLogowPath = values.WinDir + std::string(kScreenSlots[1].fileName);
    values.CurLogosPath = values.WinDir + std::string(kScreenSlots[2].fileName);
    values.IniPath = values.LibraryRoot + "logo.ini";
    return true;
}

// The arguments by the syntax and the library opened; nullopt after bad usage
// or a library that cannot be used was told, with the status to exit with.
std::optional<Args> start(const Invocation& call, const Syntax& syntax, Library& library, int& status) {
    // Parsing comes first, so that bad usage is told without the working directory having been
    // changed.
    auto args = parse(call, syntax, status);
    if (!args) return std::nullopt;
    if (!openLibrary(call, syntax.command, library)) {
        status = kExitFailure;
        return std::nullopt;
    }
    return args;
}

// How a set or group is named on the command line: "Sun", "G\Moon" or "G/Moon".
std::string shownName(const std::string& key) {
    // Takes off the one closing backslash: "G\Moon\" becomes "G\Moon". An empty key, or one
    // without it, is returned unchanged; the test for empty has to come before back().
    return key.empty() || key.back() != '\\' ? key : key.substr(0, key.size() - 1);
}

// BadName ends as a usage error and Missing as a failure, which give different messages.
enum class Lookup { Found, BadName, Missing };

// The key of the library folder a name gives, spelled as the folders are
// stored: the names of the window's tree, looked up without regard to case.
Lookup findKey(const Library& library, std::string name, std::string& key) {
    // Both separators become backslashes, so that the split below has one to look for.
    std::replace(name.begin(), name.end(), '/', '\\');
    while (!name.empty() && name.back() == '\\') name.pop_back();
    std::vector<std::string> parts;
    // For "G\Moon" the first round takes "G" and moves start to 2, the second takes "Moon" up to
    // the end at 6, and start 7 ends the loop. The "<=" lets an empty name give one empty part, so
    // the check of the parts still sees it.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('\\', start), name.size());
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    // A set lies at most one group deep, so "A\B\C" is refused before the disk is looked at.
    if (parts.size() > 2) return Lookup::BadName;
    for (const std::string& part : parts)
        if (!isPlainFolderName(part)) return Lookup::BadName;

    // The key grows by one folder a round. After Missing it may hold the group alone, so callers
    // may use it only after Found.
    key.clear();
    for (const std::string& part : parts) {
        // The stored spelling goes into the key, not the typed one: "g/moon" gives "G\Moon\" when
        // the folders are named so.
        const std::string stored = library.fs.find(library.values.LibraryRoot + key + part, fs::Filter::Folders);
        // Originals and Default inside a group are no sets of the library.
        if (stored.empty() || (!key.empty() && (stored == "Originals" || stored == "Default"))) return Lookup::Missing;
        key += stored + "\\";
        if (!isFolderAt(library.fs, library.values.LibraryRoot + key)) return Lookup::Missing;
    }
    return Lookup::Found;
}

// Finds the set or group a command names; the exit status when it is not there.
std::optional<int> lookUp(const Invocation& call, std::string_view command, const Library& library,
                          const std::string& name, std::string_view what, std::string& key) {
    // The result is turned round: nullopt means found, and a value is the exit status to return.
    // The key is good only in the first case.
    switch (findKey(library, name, key)) {
        case Lookup::Found: return std::nullopt;
        case Lookup::BadName:
            return usageError(call, command,
                              "'" + name + "' is no " + std::string(what) + " name: a name, or Group\\Set for a set in a group");
        case Lookup::Missing: break;
    }
    std::string path = name;
    // The message shows the name as it was typed, apart from the slashes, because there is no
    // stored spelling to show.
    std::replace(path.begin(), path.end(), '/', '\\');
    return fail(call, command, library.values.LibraryRoot + path + ": there is no such " + std::string(what) + " in the library");
}

// What logo does when it starts, before a command writes the installed
// screens: the screens installed at the first start are saved as the
// Originals, and the installed screens are made plain files.
bool prepareInstall(const Invocation& call, std::string_view command, Library& library) {
    // Saving has to come before an install overwrites the screens, or the first ones would be
    // lost. Once the Originals exist they are not saved again, so a later install cannot replace
    // them with its own screens.
    if (!hasOriginals(library.fs, library.values)) {
        call.out << kSaveOriginalsNotice << '\n';
        const Failures failures = saveOriginals(library.fs, library.values);
        if (!failures.empty()) {
            // With the Originals not fully saved the command stops here, before an installed
            // screen is touched.
            for (const Failure& failure : failures) fail(call, command, failure);
            fail(call, command, "Nothing was installed.");
            return false;
        }
    }
    // Runs after the saving, so the Originals are taken from the screens as they were found.
    makeInstalledPlain(library.fs, library.values);
    return true;
}

// One line per slot of what an install did; failures on standard error.
int reportInstall(const Invocation& call, std::string_view command, const Library& library, const InstallReport& report) {
    // One failed slot makes the status a failure and leaves it so, while the slots after it are
    // still reported.
    int status = kExitOk;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotInstall& done = report[slot];
        const std::string& installed = library.values.installPath(slot);
        // A failure is tested first, so a slot that failed is never told as installed, whatever
        // its source says.
        if (done.failure) {
            status = fail(call, command, *done.failure);
        } else if (!done.source.empty()) {
            call.out << installed << ": installed from " << done.source << '\n';
        } else {
            call.out << installed << ": none, no set has this screen\n";
        }
    }
    return status;
}

// A screen file's host path, if it is there (hidden too).
std::optional<std::filesystem::path> screenFile(const Library& library, const std::string& path) {
    // The hidden filter matters: a screen file with the hidden attribute would otherwise be taken
    // for missing.
    if (!library.fs.exists(path, fs::Filter::Hidden)) return std::nullopt;
    auto host = library.fs.hostPath(path);
    if (!host) return std::nullopt;
    return host.value();
}

// Escapes quotes, backslashes and control characters and keeps other ASCII, so that folder names
// and problem texts can stand in the JSON of list.
std::string jsonText(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            static const char* const hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // UTF-8 passes as it is; any other byte becomes U+FFFD.
            const int length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            // The length is tested against the end of the text before the loop reads the bytes
            // that follow.
            bool valid = length > 0 && i + length <= text.size();
            for (int k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (valid) {
                out.append(text.substr(i, length));
                // The loop adds the last step itself, so a sequence of three bytes moves i by two
                // here.
                i += length - 1;
            } else {
                out += "\xEF\xBF\xBD";
            }
        }
    }
    return out + "\"";
}

}  // namespace

// Prints while it checks: a folder's name and kind go out first, then its screens one by one, as
// text or as JSON through the same loop. The widest name has to be known before the first line,
// hence the pass over all folders ahead of it.
int list(const Invocation& call) {
    int status = kExitOk;
    Library library;
    const auto args = start(call, {"list", {"--json"}, {}, 0, 0, ""}, library, status);
    if (!args) return status;

    int leftOut = 0;
    const std::vector<ListedFolder> folders = listLibrary(library.fs, library.values, &leftOut);
    const bool json = args->has("--json");
    std::size_t width = 0;
    for (const ListedFolder& folder : folders) width = std::max(width, shownName(folder.key).size());

    if (json) call.out << "[";
    bool first = true;
    for (const ListedFolder& folder : folders) {
        const std::string name = shownName(folder.key);
        const char* kind = folder.kind == ListedFolder::Kind::Group       ? "group"
                           : folder.kind == ListedFolder::Kind::Originals ? "originals"
                           : folder.kind == ListedFolder::Kind::Default   ? "default"
                                                                          : "set";
        if (json) {
            call.out << (first ? "\n" : ",\n") << "  {\"name\": " << jsonText(name) << ", \"kind\": \"" << kind << "\"";
        } else {
            // Pads to the widest name plus two spaces: with a width of 8, "Sun" gets 7. As width
            // covers all the names, the unsigned subtraction cannot wrap.
            call.out << name << std::string(width + 2 - name.size(), ' ');
        }
        first = false;
        // A group line ends here, and its JSON object has no "screens" member; the sets have one
        // even when it is empty.
        if (folder.kind == ListedFolder::Kind::Group) {
            call.out << (json ? "}" : "group\n");
            continue;
        }
        if (json) call.out << ", \"screens\": [";
        // Serves both as the comma test and, after the loop, to tell a set without screens.
        bool any = false;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const std::string fileName(kScreenSlots[slot].fileName);
            const auto host = screenFile(library, library.values.LibraryRoot + folder.key + fileName);
            if (!host) continue;
            const fs::Result<ScreenCheck> checked = checkScreenFile(*host);
            // A file that could not be checked counts as a screen with one problem, the error's
            // reason, so it is listed as not showable instead of ending the command.
            const std::vector<std::string> problems =
                checked ? checked->problems : std::vector<std::string>{checked.error().reason};
            if (json) {
                call.out << (any ? ", " : "") << "{\"file\": " << jsonText(fileName)
                         << ", \"showable\": " << (problems.empty() ? "true" : "false") << ", \"problems\": [";
                for (std::size_t i = 0; i < problems.size(); ++i) call.out << (i ? ", " : "") << jsonText(problems[i]);
                call.out << "]}";
            } else {
                call.out << (any ? ", " : "") << fileName;
                if (!problems.empty()) {
                    call.out << " (Windows cannot show it: ";
                    for (std::size_t i = 0; i < problems.size(); ++i) call.out << (i ? "; " : "") << problems[i];
                    call.out << ")";
                }
            }
            any = true;
        }
        // In JSON this closes the array of screens and then the folder's object.
        call.out << (json ? "]}" : any ? "\n" : "no screens\n");
    }
    if (json) call.out << (first ? "]\n" : "\n]\n");
    // Told after the list is complete, on standard error, so that the output stays whole JSON
    // while the exit status shows that folders are missing from it.
    if (leftOut > 0)
        return fail(call, "list",
                    "The library holds more folders than Vistrel can list. Folders left out: " + std::to_string(leftOut) + ".");
    return kExitOk;
}

// For each slot, compares the installed file byte by byte with the same screen of the listed sets
// and names those that match. A screen in several sets gives a line such as "as in Sun, G\Moon".
int status(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"status", {}, {}, 0, 0, ""}, library, exit)) return exit;

    const std::vector<ListedFolder> folders = listLibrary(library.fs, library.values);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& installed = library.values.installPath(slot);
        const auto host = screenFile(library, installed);
        if (!host) {
            call.out << installed << ": not installed\n";
            continue;
        }
        auto bytes = library.fs.readFile(installed);
        if (!bytes) {
            // An installed screen that cannot be read makes the status a failure, and the other
            // slots are still told.
            exit = fail(call, "status", bytes.error().message());
            continue;
        }
        std::error_code ec;
        std::vector<std::string> matches;
        for (const ListedFolder& folder : folders) {
            if (folder.kind == ListedFolder::Kind::Group) continue;
            const std::string screen = library.values.LibraryRoot + folder.key + std::string(kScreenSlots[slot].fileName);
            // When the size cannot be had, file_size returns the largest value of its type, which
            // equals no real size, so that candidate is passed over.
            const auto candidate = screenFile(library, screen);
            // The size first: most screens differ there, and are not read.
            if (!candidate || std::filesystem::file_size(*candidate, ec) != bytes->size()) continue;
            // Equal sizes prove nothing yet; a set is named only when the bytes are the same.
            if (auto other = library.fs.readFile(screen); other && *other == *bytes)
                matches.push_back(shownName(folder.key));
        }
        call.out << installed << ": ";
        if (matches.empty()) call.out << "in no set of the library\n";
        for (std::size_t i = 0; i < matches.size(); ++i) call.out << (i ? ", " : "as in ") << matches[i];
        if (!matches.empty()) call.out << '\n';
    }
    call.out << "Random sets at log-on: " << (randomizeIsOn(library.fs, library.values) ? "on" : "off") << '\n';
    return exit;
}

// Refusals for a wrong name, a group or a set without screens all come before prepareInstall, the
// first step that can change files. A refused install thus leaves the installed screens as they
// are.
int install(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"install", {}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    std::string key;
    if (auto failed = lookUp(call, "install", library, args->plain[0], "set", key)) return *failed;
    const std::string folder = library.values.LibraryRoot + shownName(key);
    if (isGroupKey(library.fs, library.values.LibraryRoot, key))
        return fail(call, "install", folder + " is a group; install takes a set");
    if (!holdsScreens(library.fs, library.values, key))
        return fail(call, "install", "The set " + folder + " holds no screen; nothing was installed.");
    if (!prepareInstall(call, "install", library)) return kExitFailure;
    return reportInstall(call, "install", library, installSet(library.fs, library.values, key));
}

int restore(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"restore", {}, {}, 0, 0, ""}, library, exit)) return exit;
    // Saves the Originals first if there are none yet, so restoreOriginals is not reached until
    // they exist.
    if (!prepareInstall(call, "restore", library)) return kExitFailure;
    return reportInstall(call, "restore", library, restoreOriginals(library.fs, library.values));
}

// Draws one set and installs it in the same call; the name of the set comes back through picked,
// which is why the message can be written only afterwards.
int random(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    if (!start(call, {"random", {}, {}, 0, 0, ""}, library, exit)) return exit;
    if (!prepareInstall(call, "random", library)) return kExitFailure;
    std::string picked;
    if (auto failure = RandomInstall(library.fs, library.values, clockSeededDraw(), kMaxSetCount, &picked))
        return fail(call, "random", *failure);
    // An empty name is no failure: it means no set was there to draw.
    call.out << (picked.empty() ? "The library holds no set: its fall-back screens were installed."
                                : "Installed the screens of " + shownName(picked))
             << '\n';
    return kExitOk;
}

int newSet(const Invocation& call) {
    int exit = kExitOk;
    // Uses parse and not start, because the picture paths must be made absolute while the working
    // directory is still the one the user typed them in.
    const auto args = parse(call, {"new-set", {}, {"--group", "--logo", "--logow", "--logos"}, 1, 1, "no set name given"}, exit);
    if (!args) return exit;
    // Picture files are named from the folder the command was started in.
    std::array<std::string, kSlotCount> given;
    std::array<std::filesystem::path, kSlotCount> pictures;
    const char* const options[] = {"--logo", "--logow", "--logos"};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!args->has(options[slot])) continue;
        given[slot] = args->value(options[slot]);
        // Catches "--logo=". An empty path means "not given" in the loop further down, so the
        // option would otherwise be dropped without a word.
        if (given[slot].empty()) return usageError(call, "new-set", "option '" + std::string(options[slot]) + "' needs a file");
        std::error_code ec;
        pictures[slot] = std::filesystem::absolute(given[slot], ec).lexically_normal();
    }
    Library library;
    if (!openLibrary(call, "new-set", library)) return kExitFailure;

    // Without --group this fixed text is the target handed to planNewSet; lookUp replaces it with
    // a group's key.
    std::string target = "First";
    if (args->has("--group")) {
        if (auto failed = lookUp(call, "new-set", library, args->value("--group"), "group", target)) return *failed;
        if (!isGroupKey(library.fs, library.values.LibraryRoot, target))
            return fail(call, "new-set", library.values.LibraryRoot + shownName(target) + " is no group");
    }

    // A picture Windows cannot show is made into a screen first, in a
    // temporary file of the library that goes once the set is made.
    ChosenScreens chosen;
    std::vector<std::filesystem::path> converted;
    // Holds a reference to the list, so files added later are removed too, on success and on each
    // early return. It is declared after converted and so destroyed before it, while the list
    // still exists.
    struct Cleanup {
        std::vector<std::filesystem::path>& files;
        ~Cleanup() {
            std::error_code ec;
            for (const auto& file : files) std::filesystem::remove(file, ec);
        }
    } cleanup{converted};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (pictures[slot].empty()) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(pictures[slot], ec))
            return fail(call, "new-set", given[slot] + ": " + (ec ? ec.message() : std::string("no such file")));
        const fs::Result<ScreenCheck> checked = checkScreenFile(pictures[slot]);
        if (!checked) return fail(call, "new-set", given[slot] + ": " + checked.error().reason);
        std::filesystem::path screen = pictures[slot];
        // A file Windows can show is used as it is; anything else is read as a picture and
        // converted. Both steps write their reason into error, which the one test after them
        // reports.
        if (!checked->showable()) {
            std::string error;
            const QImage picture = imaging::readPictureFile(pictures[slot], error);
            std::optional<std::string> bytes;
            if (!picture.isNull()) bytes = imaging::screenFile(picture, imaging::ConversionOptions{}, error);
            if (!bytes) return fail(call, "new-set", given[slot] + ": " + error + "; nothing was made");
            // The current folder is the library by now. Process number and slot keep the names
            // apart: process 1234 and slot 0 give .vistrel-new-set-1234-0.sys.
            screen = std::filesystem::current_path(ec) /
                     (".vistrel-new-set-" + std::to_string(::getpid()) + "-" + std::to_string(slot) + ".sys");
            // Listed before it is written, so that a file left half written is removed as well.
            converted.push_back(screen);
            if (int err = fs::writeWholeFile(screen, *bytes))
                return fail(call, "new-set", screen.string() + ": " + std::strerror(err) + "; nothing was made");
            call.out << given[slot] << ": converted into a screen Windows can show\n";
        }
        // The sets are made from Windows paths, so even a showable picture has to lie on a mapped
        // drive. A slot without a picture keeps its empty entry in chosen.
        chosen[slot] = library.fs.windowsPath(screen);
        if (chosen[slot].empty()) return fail(call, "new-set", given[slot] + " is on no drive that drives.ini maps");
    }

    const std::string& name = args->plain[0];
    const NewSetPlan plan = planNewSet(library.fs, library.values.LibraryRoot, name, target, chosen);
    // The plan is checked before anything is made. A missing name or screen is a mistake in the
    // command line and ends as bad usage; a name that is taken or unusable ends as a failure.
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
    // A set can be made and still come with failures. They are all told, and the status stays a
    // failure though the set is then announced as made.
    for (const Failure& failure : result.failures) exit = fail(call, "new-set", failure);
    if (!result.made) return kExitFailure;
    call.out << "Made the set " << library.values.LibraryRoot + plan.folder << '\n';
    return exit;
}

int newGroup(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"new-group", {}, {}, 1, 1, "no group name given"}, library, exit);
    if (!args) return exit;
    const std::string& name = args->plain[0];
    // The name is not looked up as a key, since the group is not there yet; checkNewGroup judges
    // it and says which refusal fits.
    switch (checkNewGroup(library.fs, library.values.LibraryRoot, name)) {
        case NewGroupCheck::Ready: break;
        case NewGroupCheck::Nothing: return usageError(call, "new-group", "no group name given");
        case NewGroupCheck::NameTaken: return fail(call, "new-group", newGroupRefusal(NewGroupCheck::NameTaken));
        case NewGroupCheck::UnusableName: return fail(call, "new-group", newGroupRefusal(NewGroupCheck::UnusableName));
    }
    if (auto failure = makeNewGroup(library.fs, library.values.LibraryRoot, name)) return fail(call, "new-group", *failure);
    call.out << "Made the group " << library.values.LibraryRoot + name << '\n';
    return kExitOk;
}

// Checks the set fully before it looks at the group, so with both wrong the set is what the user
// hears about. The clash of names is tested last, as it needs both keys, and only then is the
// folder moved.
int move(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"move", {}, {}, 2, 2, "give the set and the group"}, library, exit);
    if (!args) return exit;
    const std::string& root = library.values.LibraryRoot;
    std::string key, group;
    if (auto failed = lookUp(call, "move", library, args->plain[0], "set", key)) return *failed;
    // An empty text means that the set may be moved.
    if (const std::string why = moveSetRefusal(library.fs, root, key); !why.empty()) return fail(call, "move", why);
    if (auto failed = lookUp(call, "move", library, args->plain[1], "group", group)) return *failed;
    // The lookup finds sets as well as groups, so a set given as the target is refused here.
    if (!isGroupKey(library.fs, root, group)) return fail(call, "move", root + shownName(group) + " is no group");
    if (auto clash = moveSetNameClash(library.fs, root, key, group)) return fail(call, "move", *clash);
    if (auto failure = moveSet(library.fs, root, key, group)) return fail(call, "move", *failure);
    call.out << "Moved " << shownName(key) << " into " << shownName(group) << '\n';
    return kExitOk;
}

// Named remove because delete is a keyword in C++; the command is still called delete in the
// syntax and the messages.
int remove(const Invocation& call) {
    int exit = kExitOk;
    Library library;
    const auto args = start(call, {"delete", {"--yes"}, {}, 1, 1, "no set given"}, library, exit);
    if (!args) return exit;
    const std::string& root = library.values.LibraryRoot;
    std::string key;
    if (auto failed = lookUp(call, "delete", library, args->plain[0], "set", key)) return *failed;
    switch (deleteSetCase(library.fs, root, key)) {
        case DeleteSetCase::Missing: return fail(call, "delete", root + shownName(key) + ": there is no such set in the library");
        case DeleteSetCase::Group: return fail(call, "delete", root + shownName(key) + " is a group; delete takes a set");
        case DeleteSetCase::Originals: return fail(call, "delete", kKeepOriginals);
        case DeleteSetCase::Default:
            // Nothing is asked interactively: the question is printed as the failure, and --yes is
            // the answer on a second run. For other sets --yes is accepted and makes no
            // difference.
            if (!args->has("--yes"))
                return fail(call, "delete", std::string(kDeleteDefaultQuestion) + " Add --yes to delete it.");
            break;
        case DeleteSetCase::Set: break;
    }
    if (auto failure = deleteSet(library.fs, root, key)) return fail(call, "delete", *failure);
    call.out << "Deleted the set " << root + shownName(key) << '\n';
    return kExitOk;
}

int randomize(const Invocation& call) {
    int exit = kExitOk;
    const auto args = parse(call, {"randomize", {}, {}, 1, 1, "give on, off or status"}, exit);
    if (!args) return exit;
    const std::string& what = args->plain[0];
    // The word is checked before the library is opened, so a wrong one is bad usage whatever state
    // the library is in.
    if (what != "on" && what != "off" && what != "status")
        return usageError(call, "randomize", "'" + what + "' is not on, off or status");
    Library library;
    if (!openLibrary(call, "randomize", library)) return kExitFailure;

    // The present state decides whether there is work to do: "on" when it is on already, like
    // "status", changes nothing and just reports.
    const bool on = randomizeIsOn(library.fs, library.values);
    if (what == "on" && !on) {
        // The log-on runner is installed beside this program.
        std::error_code ec;
        // On Linux this link names the running program's file, so the runner is looked for in its
        // folder and not in the working directory, which is the library.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const LogonSetup logon{fs::Environment::fromProcess().configHome / "autostart",
                               self.parent_path() / "vistrel-logon"};
        if (auto failure = switchRandomizeOn(library.fs, logon, library.values)) return fail(call, "randomize", *failure);
    } else if (what == "off" && on) {
        if (auto failure = switchRandomizeOff(library.fs, library.values)) return fail(call, "randomize", *failure);
    }
    // The state is read again after the switch, so the line tells what holds now and not what was
    // asked for.
    call.out << "Random sets at log-on: " << (randomizeIsOn(library.fs, library.values) ? "on" : "off") << '\n';
    return kExitOk;
}

}  // namespace vistrel::cli
