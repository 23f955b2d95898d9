// The library commands of vistrel, run as a user runs them, on the libraries
// the window tests use: each case gives the command, what the library holds
// before, the output and exit status, and every file that changed.

#include <functional>
#include <map>
#include <optional>

#include "assets/art/SampleScreen.h"
#include "library/ScreenCheck.h"
#include "platform/fs/ReadBound.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// A file or folder of drive C: that a command changed. seed > 0: the screen
// of that seed; 0: gone, with all it held; -1: an empty file; -2: a folder.
struct Change {
    // The path is relative to the root of drive C: and uses forward slashes, such as
    // "Vistrel/Sun/logo.sys". It has to be spelled exactly as files() spells its keys, because
    // expected() looks entries up by this text.
    std::string path;
    int seed;
};
using Changes = std::vector<Change>;

// Slot 0, 1 and 2 in the order the seeds count: a screen set made from seed 100 has 100 in
// logo.sys, 101 in logow.sys and 102 in logos.sys. kSlotFiles below must keep the same order, or
// setOf() would expect the wrong screen under each name.
const char* const kSlotPaths[] = {"logo.sys", "WINDOWS/logow.sys", "WINDOWS/logos.sys"};
const char* const kSlotFiles[] = {"logo.sys", "logow.sys", "logos.sys"};

// The installed screens, seed + slot each.
Changes installedAs(int seed) {
    // installedAs(500) expects 500 at logo.sys, 501 at WINDOWS/logow.sys and 502 at
    // WINDOWS/logos.sys, which are the screens of G/Moon.
    return {{kSlotPaths[0], seed}, {kSlotPaths[1], seed + 1}, {kSlotPaths[2], seed + 2}};
}
// A library folder holding the screens of seed + slot for the slots given.
Changes setOf(const std::string& folder, int seed, std::initializer_list<int> which = {0, 1, 2}) {
    // The folder is an entry of its own, since files() lists folders beside the files in them.
    // Where the folder is there already, as for a replaced Default, the entry changes nothing.
    Changes changes{{"Vistrel/" + folder, -2}};
    // The seed goes with the slot and not with the place in the list: setOf("G/Sunsets", 600, {1})
    // expects one screen, logow.sys with seed 601.
    for (int slot : which) changes.push_back({"Vistrel/" + folder + "/" + kSlotFiles[slot], seed + slot});
    return changes;
}
// Order counts here, because expected() applies the changes from first to last. A move is written
// as the removal of the old folder plus setOf() for the new one. The left operand is taken by
// value, so the caller's list stays as it was.
Changes operator+(Changes a, const Changes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fixture builds a complete library on a test drive in its constructor, runs the real program
// on it as a child process, and turns the drive into text that can be compared. Tests whose steps
// build on one another use the fixture directly; tables of independent cases go through
// runCases(), which builds one per case.
class Cli : public MainWindowTest {
public:
    // Originals, the set Sun, the group G with the set Moon, Default, and
    // screens installed: the window tests' library.
    Cli() {
        // The seeds tell where a screen came from. Sun has 100 to 102, Default 200 to 202, the
        // Originals 300 to 302, the installed screens 400 to 402 and G/Moon 500 to 502. The
        // expected changes below depend on these ranges staying apart.
        makeOriginals();
        makeSet("Sun", {0, 1, 2});
        drive.group("G");
        makeScreens("G/Moon", {0, 1, 2}, 500);
        makeDefault();
        installAll();
        // This is the folder in which the tests look for Shufflewick.lnk, the shortcut that stands
        // for random sets being on. It starts empty, so a fresh library reports them as off.
        drive.folder(drive.root() / "startup");
    }

    // With no folder given the program starts in the library folder, which is how most cases name
    // their library, and why relative picture paths begin with "../pics". A test that starts
    // elsewhere passes the folder as the second argument.
    ProgramRun vistrel(const std::vector<std::string>& args, const std::filesystem::path& in = {}) {
        return runProgram(drive, VISTREL_CLI, in.empty() ? drive.library() : in, args);
    }

    // A picture outside the library, on drive C:.
    std::string picture(const std::string& name, unsigned seed, int width = 320, int height = 400) {
        const std::filesystem::path file = drive.drive() / "pics" / name;
        // The default size gives a picture that is a usable screen as it stands, so new-set copies
        // it and files() shows the copy as "screen 600" for seed 600. A size of 640 by 480 gives
        // one that checkScreen() refuses.
        drive.file(file, art::sampleScreenBmp(seed, width, height));
        return file.string();
    }

    // Drive C: as text: each file by the seed of its screen (or its size),
    // each folder as "folder".
    std::map<std::string, std::string> files() const {
        // A sorted map makes two snapshots equal whatever order the directory iterator visits the
        // files in, and a failed comparison prints both in the same order.
        std::map<std::string, std::string> seen;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.drive())) {
            const std::string path = entry.path().lexically_relative(drive.drive()).generic_string();
            // The source pictures are input and no part of the library, so they stay out of the
            // snapshot. That a command leaves its source picture alone is checked by reading the
            // file itself, in NewSetConvertsAPictureWindowsCannotShow.
            if (path.starts_with("pics")) continue;
            std::string bytes = TestDrive::read(entry.path());
            // The record of the Originals' drive, which the first install writes, is not what these cases are about.
            if (path == "Vistrel/logo.ini") {
                // A logo.ini that holds nothing besides that record is treated as no file, so an
                // install that creates it shows no change. If other text is left, the file is
                // listed by the length of that remaining text.
                bytes = withoutOriginalsDrive(bytes);
                if (bytes.empty()) continue;
            }
            // Both kinds of value must read as expected() writes them: "folder", "screen 101" or
            // "0 bytes".
            seen[path] = entry.is_directory() ? "folder" : describe(bytes);
        }
        return seen;
    }

    // The seeds' screens are made once, then found by content.
    static std::string describe(const std::string& bytes) {
        // The table is filled on the first call and shared by every later one in the process,
        // since making 600 screens for each file would be slow. It keeps hashes and seeds, not the
        // screens. Seeds 100 to 699 are covered; a new case with a seed outside that range would
        // see its screen described by size.
        static const std::map<std::size_t, int> seeds = [] {
            std::map<std::size_t, int> made;
            for (int seed = 100; seed < 700; ++seed) made.emplace(std::hash<std::string>{}(TestDrive::screenBytes(seed)), seed);
            return made;
        }();
        const auto found = seeds.find(std::hash<std::string>{}(bytes));
        // A matching hash is just a hint. The screen is made again from its seed and compared byte
        // for byte, so a file whose hash happens to agree is not taken for that screen.
        if (found != seeds.end() && bytes == TestDrive::screenBytes(found->second))
            return "screen " + std::to_string(found->second);
        // Whatever is no known screen is told apart by its length alone. An empty group.txt gives
        // "0 bytes", the text expected() writes for seed -1.
        return std::to_string(bytes.size()) + " bytes";
    }

    // Works on its own copy of the earlier snapshot and applies the changes in order. Files that
    // no change mentions keep their old description, so the comparison in runCases() also catches
    // a file that changed without being listed.
    std::map<std::string, std::string> expected(std::map<std::string, std::string> before, const Changes& changes) {
        for (const Change& change : changes) {
            if (change.seed == 0) {
                // A removal takes the entry and whatever lies below it. The added slash keeps
                // removing "Vistrel/Sun" from also removing "Vistrel/Sunsets".
                std::erase_if(before, [&](const auto& file) {
                    return file.first == change.path || file.first.starts_with(change.path + "/");
                });
            } else {
                // Assignment serves for new and replaced files alike: installing over screen 400
                // turns that entry into "screen 100".
                before[change.path] = change.seed == -2   ? "folder"
                                      : change.seed == -1 ? "0 bytes"
                                                          : "screen " + std::to_string(change.seed);
            }
        }
        return before;
    }
};

// One run of the program on a library of its own. Cases are written as aggregates, so the order of
// the fields is the order of the values in every table below.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // An empty function, written {}, leaves the standard library as the constructor made it;
    // runCases() tests for that before calling. The hook must work on the fixture it is handed,
    // because the fixture of the surrounding test is a different library.
    std::function<void(Cli&)> before;  // on top of the standard library
    int status;
    std::string out, err;
    // Left out, this means that no file on drive C: may change. Cases that fail or just read rely
    // on it to show that nothing was touched.
    Changes changes = {};
};

// A library of its own for each case.
struct FreshLibrary : Cli {
    // GoogleTest declares TestBody() pure virtual, so Cli cannot be created by hand without this
    // empty body. Creating the object this way runs its constructor but not SetUp(), which is why
    // Cli prepares its library in the constructor.
    void TestBody() override {}
};

// Runs the cases independently of each other: none sees what an earlier one installed, moved or
// deleted, so they can be reordered or removed freely.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the name of the case to each failure below, which would otherwise give the same
        // line for every entry of the table.
        SCOPED_TRACE(c.name);
        FreshLibrary fresh;
        if (c.before) c.before(fresh);
        // Taken after the hook has run, so the files the hook adds or removes count as the
        // starting state and not as the command's doing.
        const auto before = fresh.files();
        const ProgramRun run = fresh.vistrel(c.args);
        // These are EXPECT checks, so one wrong case still shows its status, both outputs and its
        // files together, and the cases after it still run.
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(fresh.files(), fresh.expected(before, c.changes));
    }
}

const std::string kNoDefault = "Vistrel/Default";

TEST_F(Cli, ListAndStatus) {
    // At 640 by 480 this is a valid bitmap but no screen Windows can show, which the second list
    // case needs.
    const std::string big = art::sampleScreenBmp(700, 640, 480);
    const ScreenCheck bigCheck = checkScreen(big, big.size());
    // The expected line for Sun is built from the problems found here. If the picture passed as a
    // screen, that case would test nothing, so the test stops instead.
    ASSERT_FALSE(bigCheck.showable());
    std::string bigWhy;
    // Joined as the list command prints them, with "; " between two problems. Taking the wording
    // from checkScreen() keeps the case right when a message is reworded.
    for (const std::string& problem : bigCheck.problems) bigWhy += (bigWhy.empty() ? "" : "; ") + problem;

    // Groups come first with their sets, then the other sets, then the Originals and Default.
    // Names are padded to the longest one plus two spaces: "Originals" has 9 characters, so the
    // second column starts after 11. The status cases compare the installed screens with the sets
    // by content, so seed 400 belongs to none of them.
    runCases({
        {"list", {"list"}, {}, 0,
         "G          group\n"
         "G/Moon     logo.sys, logow.sys, logos.sys\n"
         "Sun        logo.sys, logow.sys, logos.sys\n"
         "Originals  logo.sys, logow.sys, logos.sys\n"
         "Default    logo.sys, logow.sys, logos.sys\n",
         ""},
        {"list: a screen Windows cannot show, a set without screens, no Default",
         {"list"},
         [&](Cli& t) {
             t.drive.file(t.drive.lib("Sun/logow.sys"), big);
             // A folder without group.txt is a set even when it holds nothing, so it is listed
             // with "no screens" and not as a group.
             t.drive.folder(t.drive.lib("Empty"));
             std::filesystem::remove_all(t.drive.lib("Default"));
         },
         0,
         "G          group\n"
         "G/Moon     logo.sys, logow.sys, logos.sys\n"
         "Empty      no screens\n"
         "Sun        logo.sys, logow.sys (Windows cannot show it: " + bigWhy + "), logos.sys\n"
         "Originals  logo.sys, logow.sys, logos.sys\n",
         ""},
        {"list --json",
         {"list", "--json"},
         [](Cli& t) {
             // With the group and Default gone, two entries are left, which keeps the expected
             // JSON short while still showing the comma between entries.
             std::filesystem::remove_all(t.drive.lib("G"));
             std::filesystem::remove_all(t.drive.lib("Default"));
             // A missing screen is simply absent from "screens", so Sun is expected with two
             // files.
             std::filesystem::remove(t.drive.lib("Sun/logo.sys"));
         },
         0,
         "[\n"
         "  {\"name\": \"Sun\", \"kind\": \"set\", \"screens\": ["
         "{\"file\": \"logow.sys\", \"showable\": true, \"problems\": []}, "
         "{\"file\": \"logos.sys\", \"showable\": true, \"problems\": []}]},\n"
         "  {\"name\": \"Originals\", \"kind\": \"originals\", \"screens\": ["
         "{\"file\": \"logo.sys\", \"showable\": true, \"problems\": []}, "
         "{\"file\": \"logow.sys\", \"showable\": true, \"problems\": []}, "
         "{\"file\": \"logos.sys\", \"showable\": true, \"problems\": []}]}\n"
         "]\n",
         ""},
        {"status: screens in no set", {"status"}, {}, 0,
         "c:\\logo.sys: in no set of the library\n"
         "C:\\WINDOWS\\logow.sys: in no set of the library\n"
         "C:\\WINDOWS\\logos.sys: in no set of the library\n"
         "Random sets at log-on: off\n",
         ""},
        {"status: screens of several sets, one missing, randomize on",
         {"status"},
         [](Cli& t) {
             t.drive.screen(t.installed(0), 100);
             // Seed 301 is the logow.sys of the Originals. The next line puts the same screen into
             // G/Moon, so status has two names to give, in the order of the list command.
             t.drive.screen(t.installed(1), 301);
             t.drive.screen(t.drive.lib("G/Moon/logow.sys"), 301);
             std::filesystem::remove(t.installed(2));
             // Writing the shortcut by hand, without the command that makes it, shows that status
             // goes by the file found in the startup folder.
             t.drive.file(t.drive.root() / "startup" / "Shufflewick.lnk", "[Shortcut]\nTarget=C:\\Vistrel\\Randomizer.exe\n");
         },
         0,
         "c:\\logo.sys: as in Sun\n"
         "C:\\WINDOWS\\logow.sys: as in G/Moon, Originals\n"
         "C:\\WINDOWS\\logos.sys: not installed\n"
         "Random sets at log-on: on\n",
         ""},
        {"status: an installed file larger than any screen",
         {"status"},
         [](Cli& t) {
             t.drive.screen(t.installed(0), 100);
             // The file grows to one byte past the read limit, the smallest size that has to be
             // refused. Status reports this for the one screen, still compares the other two and
             // ends with 0.
             std::filesystem::resize_file(t.installed(1), fs::kMaxReadBytes + 1);
         },
         0,
         "c:\\logo.sys: as in Sun\n"
         "C:\\WINDOWS\\logow.sys: larger than any screen (over 64 MB), not compared with the sets\n"
         "C:\\WINDOWS\\logos.sys: in no set of the library\n"
         "Random sets at log-on: off\n",
         ""},
        {"unknown option", {"list", "--tree"}, {}, 2, "",
         "vistrel list: unknown option '--tree'\nTry 'vistrel list --help'.\n"},
        {"an argument too many", {"status", "now"}, {}, 2, "",
         "vistrel status: unexpected argument 'now'\nTry 'vistrel status --help'.\n"},
    });
}

TEST_F(Cli, InstallRestoreAndRandom) {
    // Builds the three output lines of an install whose screens come from a single folder. The
    // folder is put into a Windows path, so a set in a group is passed as "G\\Moon" even where the
    // command was given "g/moon".
    const auto from = [](const std::string& folder) {
        std::string out;
        for (int slot = 0; slot < 3; ++slot)
            out += std::string(slot == 0 ? "c:\\logo.sys" : slot == 1 ? "C:\\WINDOWS\\logow.sys" : "C:\\WINDOWS\\logos.sys") +
                   ": installed from C:\\Vistrel\\" + folder + "\\" + kSlotFiles[slot] + "\n";
        return out;
    };
    // The seeds show which set a screen was taken from. A screen that the set lacks comes from
    // Default, and from the Originals when there is no Default; if neither has it, the installed
    // file is removed and the status is still 0. Restore uses the Originals alone: without their
    // logo.sys the installed one goes, although Default has one.
    runCases({
        {"a set", {"install", "Sun"}, {}, 0, from("Sun"), "", installedAs(100)},
        {"a set in a group, named in any case and with a slash", {"install", "g/moon"}, {}, 0, from("G\\Moon"), "",
         installedAs(500)},
        {"what a set lacks comes from Default",
         {"install", "Half"},
         [](Cli& t) { t.makeSet("Half", {0}); },
         0,
         "c:\\logo.sys: installed from C:\\Vistrel\\Half\\logo.sys\n"
         "C:\\WINDOWS\\logow.sys: installed from C:\\Vistrel\\Default\\logow.sys\n"
         "C:\\WINDOWS\\logos.sys: installed from C:\\Vistrel\\Default\\logos.sys\n",
         "",
         {{kSlotPaths[0], 100}, {kSlotPaths[1], 201}, {kSlotPaths[2], 202}}},
        {"where no set has a screen the installed one goes",
         {"install", "Half"},
         [](Cli& t) {
             // Sets from makeSet() start at seed 100 whatever their name, so the logo.sys of Half
             // is the same screen as that of Sun.
             t.makeSet("Half", {0});
             std::filesystem::remove_all(t.drive.lib("Default"));
             // With Default gone and this file removed, no set is left to supply slot 2, so the
             // expected change for it is 0, a removal.
             std::filesystem::remove(t.drive.lib("Originals/logos.sys"));
         },
         0,
         "c:\\logo.sys: installed from C:\\Vistrel\\Half\\logo.sys\n"
         "C:\\WINDOWS\\logow.sys: installed from C:\\Vistrel\\Originals\\logow.sys\n"
         "C:\\WINDOWS\\logos.sys: none, no set has this screen\n",
         "",
         {{kSlotPaths[0], 100}, {kSlotPaths[1], 301}, {kSlotPaths[2], 0}}},
        {"the first install saves the Originals first",
         {"install", "Sun"},
         [](Cli& t) { std::filesystem::remove_all(t.drive.lib("Originals")); },
         0,
         from("Sun"),
         "vistrel install: Your current screen settings were saved as your original set.\n",
         installedAs(100) + setOf("Originals", 400)},
        {"a group", {"install", "G"}, {}, 1, "", "vistrel install: C:\\Vistrel\\G is a group; install takes a set\n"},
        {"no such set", {"install", "Rain"}, {}, 1, "",
         "vistrel install: C:\\Vistrel\\Rain: there is no such set in the library\n"},
        {"a set without screens",
         {"install", "Empty"},
         [](Cli& t) { t.drive.folder(t.drive.lib("Empty")); },
         1,
         "",
         "vistrel install: The set C:\\Vistrel\\Empty holds no screen; nothing was installed.\n"},
        {"a set whose name holds a wildcard is that set, whatever else the name would match",
         {"install", "Star*"},
         [](Cli& t) {
             // Both names would match the pattern Star*, and their seeds are 600 and 650.
             // Expecting 600 proves that the name was taken literally.
             t.makeScreens("Star*", {0, 1, 2}, 600);
             t.makeScreens("Starlight", {0, 1, 2}, 650);
         },
         0,
         from("Star*"),
         "",
         installedAs(600)},
        {"a wildcard is no name", {"install", "S*"}, {}, 2, "",
         "vistrel install: 'S*' is no set name: a name, or Group/Set for a set in a group\n"
         "Try 'vistrel install --help'.\n"},
        {"no set given", {"install"}, {}, 2, "", "vistrel install: no set given\nTry 'vistrel install --help'.\n"},
        {"restore", {"restore"}, {}, 0, from("Originals"), "", installedAs(300)},
        {"restore without a start-up screen in the Originals",
         {"restore"},
         [](Cli& t) { std::filesystem::remove(t.drive.lib("Originals/logo.sys")); },
         0,
         "c:\\logo.sys: none, no set has this screen\n"
         "C:\\WINDOWS\\logow.sys: installed from C:\\Vistrel\\Originals\\logow.sys\n"
         "C:\\WINDOWS\\logos.sys: installed from C:\\Vistrel\\Originals\\logos.sys\n",
         "",
         {{kSlotPaths[0], 0}, {kSlotPaths[1], 301}, {kSlotPaths[2], 302}}},
        {"random, with one set to pick",
         {"random"},
         [](Cli& t) { std::filesystem::remove_all(t.drive.lib("G")); },
         0,
         "Installed the screens of Sun\n",
         "",
         installedAs(100)},
        {"random fails where a fall-back lacks a screen",
         {"random"},
         [](Cli& t) {
             // Sun is then the one set left to draw, which makes the outcome of a random command
             // certain. Default and the Originals are not drawn.
             std::filesystem::remove_all(t.drive.lib("G"));
             std::filesystem::remove(t.drive.lib("Sun/logos.sys"));
             // The Default folder is still there but lacks this screen. Random does not go on to
             // the Originals, which have one: the copy fails, the two screens copied before it
             // stay, and the installed logos.sys keeps its old content.
             std::filesystem::remove(t.drive.lib("Default/logos.sys"));
         },
         1,
         "",
         "vistrel random: cannot copy C:\\Vistrel\\default\\logos.sys to C:\\WINDOWS\\logos.sys: "
         "No such file or directory\n",
         {{kSlotPaths[0], 100}, {kSlotPaths[1], 101}}},
    });
}

TEST_F(Cli, NewSetAndNewGroup) {
    // Pictures are named from the folder the command starts in, the library.
    const std::string a = "../pics/a.sys", b = "../pics/b.bmp", c = "../pics/c.sys", missing = "../pics/gone.sys";
    // Passed as the hook of the cases, so the pictures lie on the drive of each fresh library.
    // Seeds 600, 601 and 602 follow the slots, which lets setOf("Default", 600) describe a set
    // made from a, b and c in that order.
    const auto pictures = [](Cli& t) {
        t.picture("a.sys", 600);
        t.picture("b.bmp", 601);
        t.picture("c.sys", 602);
    };
    const std::string unusableSet =
        "A set name cannot be \".\" or \"..\", and cannot contain a control character or any of these characters: "
        "\\ / : * ? \" < > |";

    // Status 2 marks a command line that is incomplete, and adds the "Try" line; status 1 marks a
    // request the library cannot grant, such as a name in use. Names are compared without regard
    // to case, so "sun" clashes with Sun and "g" finds the group G. A new group is a folder
    // holding an empty group.txt.
    runCases({
        {"a set of one screen", {"new-set", "Sunsets", "--logo", a}, pictures, 0, "Made the set C:\\Vistrel\\Sunsets\n",
         "", setOf("Sunsets", 600, {0})},
        {"a set in a group", {"new-set", "Sunsets", "--group", "g", "--logow=" + b}, pictures, 0,
         "Made the set C:\\Vistrel\\G\\Sunsets\n", "", setOf("G/Sunsets", 600, {1})},
        {"the Default set is replaced", {"new-set", "Default", "--logo", a, "--logow", b, "--logos", c}, pictures, 0,
         "Made the set C:\\Vistrel\\Default\n", "", setOf("Default", 600)},
        {"Default needs all three", {"new-set", "Default", "--logo", a}, pictures, 2, "",
         "vistrel new-set: You must have all three screens to create a Default set.\n"
         "Try 'vistrel new-set --help'.\n"},
        {"no screen", {"new-set", "Sunsets"}, pictures, 2, "",
         "vistrel new-set: You must choose at least one screen to make a set.\nTry 'vistrel new-set --help'.\n"},
        {"a name the library holds", {"new-set", "sun", "--logo", a}, pictures, 1, "",
         "vistrel new-set: That set name already exists.\n"},
        {"a name no folder can have", {"new-set", "a:b", "--logo", a}, pictures, 1, "",
         "vistrel new-set: " + unusableSet + "\n"},
        {"a picture that is not there", {"new-set", "Sunsets", "--logo", missing}, pictures, 1, "",
         "vistrel new-set: " + missing + ": No such file or directory\n"},
        {"a group that is a set", {"new-set", "Sunsets", "--group", "Sun", "--logo", a}, pictures, 1, "",
         "vistrel new-set: C:\\Vistrel\\Sun is no group\n"},
        {"an option without its value", {"new-set", "Sunsets", "--logo"}, pictures, 2, "",
         "vistrel new-set: option '--logo' needs a value\nTry 'vistrel new-set --help'.\n"},
        {"a group", {"new-group", "Nature"}, {}, 0, "Made the group C:\\Vistrel\\Nature\n", "",
         {{"Vistrel/Nature", -2}, {"Vistrel/Nature/group.txt", -1}}},
        {"a group name the library holds", {"new-group", "SUN"}, {}, 1, "",
         "vistrel new-group: That set name already exists.\n"},
        {"a group name no folder can have", {"new-group", "a|b"}, {}, 1, "",
         "vistrel new-group: A group name cannot be \".\" or \"..\", and cannot contain a control character or any "
         "of these characters: \\ / : * ? \" < > |\n"},
        {"no group name", {"new-group"}, {}, 2, "", "vistrel new-group: no group name given\nTry 'vistrel new-group --help'.\n"},
    });
}

// Stands apart from the table because a converted screen has no seed, so files() could describe it
// by its size and nothing more.
TEST_F(Cli, NewSetConvertsAPictureWindowsCannotShow) {
    picture("big.bmp", 700, 640, 480);
    ProgramRun run = vistrel({"new-set", "Wide", "--logos", "../pics/big.bmp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "../pics/big.bmp: converted into a screen Windows can show\nMade the set C:\\Vistrel\\Wide\n");
    const std::string screen = TestDrive::read(drive.lib("Wide/logos.sys"));
    // The result is judged by the same check that refuses the 640 by 480 source in ListAndStatus.
    EXPECT_TRUE(checkScreen(screen, screen.size()).showable());
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Wide/logo.sys")));
    // The conversion must go into the new set and leave the user's own picture as it was.
    EXPECT_EQ(TestDrive::read(drive.drive() / "pics" / "big.bmp"), art::sampleScreenBmp(700, 640, 480));

    // What is no picture at all makes nothing.
    drive.file(drive.drive() / "pics" / "notes.sys", "not a picture");
    run = vistrel({"new-set", "Notes", "--logo", "../pics/notes.sys"});
    EXPECT_EQ(run.status, 1);
    // The start and the end of the message are fixed, the reason between them is left open. It
    // must name the picture as the user typed it and say that nothing was made.
    EXPECT_TRUE(run.err.starts_with("vistrel new-set: ../pics/notes.sys: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("; nothing was made\n")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Notes")));
    // No converted file is left behind in the library.
    for (const auto& entry : std::filesystem::directory_iterator(drive.library()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".vistrel")) << entry.path();
}

TEST_F(Cli, MoveAndDelete) {
    // A move is expected as the old folder gone and the same seeds at the new place, so the
    // screens must arrive unaltered. Set names may be given with either slash. Deleting Sun while
    // it holds notes.txt removes the three screens but leaves the folder and the note; the changes
    // list the screens one by one for that reason, and the status is 1.
    runCases({
        {"a set into a group", {"move", "Sun", "G"}, {}, 0, "Moved Sun into G\n", "",
         Changes{{"Vistrel/Sun", 0}} + setOf("G/Sun", 100)},
        {"a set from one group into another",
         {"move", "G\\Moon", "H"},
         [](Cli& t) { t.drive.group("H"); },
         0,
         "Moved G/Moon into H\n",
         "",
         Changes{{"Vistrel/G/Moon", 0}} + setOf("H/Moon", 500)},
        {"the Originals", {"move", "Originals", "G"}, {}, 1, "",
         "vistrel move: Your Originals set cannot be moved into a group.\n"},
        {"the Default set", {"move", "default", "G"}, {}, 1, "",
         "vistrel move: Your Default set cannot be moved into a group.\n"},
        {"a group", {"move", "G", "G"}, {}, 1, "", "vistrel move: A group cannot be put into another group.\n"},
        {"into a set", {"move", "G\\Moon", "Sun"}, {}, 1, "", "vistrel move: C:\\Vistrel\\Sun is no group\n"},
        {"into a group that holds the name",
         {"move", "Sun", "G"},
         [](Cli& t) { t.makeScreens("G/sun", {0}, 600); },
         1,
         "",
         "vistrel move: The group G already holds a set or file named Sun. Nothing was moved.\n"},
        {"no group given", {"move", "Sun"}, {}, 2, "", "vistrel move: give the set and the group\nTry 'vistrel move --help'.\n"},
        {"a set", {"delete", "Sun"}, {}, 0, "Deleted the set C:\\Vistrel\\Sun\n", "", {{"Vistrel/Sun", 0}}},
        {"a set in a group", {"delete", "G/Moon"}, {}, 0, "Deleted the set C:\\Vistrel\\G\\Moon\n", "",
         {{"Vistrel/G/Moon", 0}}},
        {"a set named Q?x, and no other",
         {"delete", "Q?x"},
         [](Cli& t) {
             // The question mark would match the name Qax as a wildcard. Qax is missing from the
             // expected changes, so the case fails if it is deleted too.
             t.makeScreens("Q?x", {0}, 600);
             t.makeScreens("Qax", {0}, 650);
         },
         0,
         "Deleted the set C:\\Vistrel\\Q?x\n",
         "",
         {{"Vistrel/Q?x", 0}}},
        {"the Originals, in any case", {"delete", "originals"}, {}, 1, "",
         "vistrel delete: You cannot delete your Originals Set\n"},
        {"the Default set without --yes", {"delete", "Default"}, {}, 1, "",
         "vistrel delete: Are you sure you want to delete your Default Set? Add --yes to delete it.\n"},
        {"the Default set with --yes", {"delete", "--yes", "Default"}, {}, 0, "Deleted the set C:\\Vistrel\\Default\n",
         "", {{"Vistrel/Default", 0}}},
        {"a group", {"delete", "G"}, {}, 1, "", "vistrel delete: C:\\Vistrel\\G is a group; delete takes a set\n"},
        {"other files stay and are named",
         {"delete", "Sun"},
         [](Cli& t) { t.drive.file(t.drive.lib("Sun/notes.txt"), "mine"); },
         1,
         "",
         "vistrel delete: The set could not be deleted completely.\n"
         "  C:\\Vistrel\\Sun was left in place: it still holds notes.txt.\n",
         {{"Vistrel/Sun/logo.sys", 0}, {"Vistrel/Sun/logow.sys", 0}, {"Vistrel/Sun/logos.sys", 0}}},
    });
}

// One library serves the whole test, because each step depends on the switch and the way of
// drawing that the step before it left behind.
TEST_F(Cli, Randomize) {
    const std::filesystem::path shortcut = drive.root() / "startup" / "Shufflewick.lnk";
    ProgramRun run = vistrel({"randomize", "status"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Random sets at log-on: off\nDraw: any set each time\n");

    run = vistrel({"randomize", "on"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Random sets at log-on: on\n");
    EXPECT_EQ(TestDrive::read(shortcut), "[Shortcut]\nTarget=C:\\Vistrel\\Randomizer.exe\nArguments=\n"
                                         "WorkingDirectory=C:\\Vistrel\\\n");
    const std::string entry = TestDrive::read(drive.root() / "config" / "autostart" / "vistrel-startup.desktop");
    // The log-on program is expected in the same folder as the vistrel program under test, so the
    // path is worked out from there and holds in any build folder.
    const std::string logon = (std::filesystem::path(VISTREL_CLI).parent_path() / "vistrel-logon").string();
    EXPECT_NE(entry.find("Exec=\"" + logon + "\"\n"), std::string::npos) << entry;

    run = vistrel({"randomize", "off"});
    EXPECT_EQ(run.out, "Random sets at log-on: off\n");
    EXPECT_FALSE(std::filesystem::exists(shortcut));

    run = vistrel({"randomize", "sometimes"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vistrel randomize: 'sometimes' is not on, off or status\nTry 'vistrel randomize --help'.\n");

    // The way of drawing is the library's, and switching off and on keeps it.
    const struct {
        // The steps must run in this order. Turning on without an option prints no "Draw" line, so
        // the status after it is what shows that "no repeats" outlived the off and on. The two
        // wrong usages must leave the setting alone.
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } steps[] = {
        {{"randomize", "on", "--no-repeats"}, 0,
         "Random sets at log-on: on\nDraw: no repeats, each set once before any comes again\n", ""},
        {{"randomize", "off"}, 0, "Random sets at log-on: off\n", ""},
        {{"randomize", "on"}, 0, "Random sets at log-on: on\n", ""},
        {{"randomize", "status"}, 0,
         "Random sets at log-on: on\nDraw: no repeats, each set once before any comes again\n", ""},
        {{"randomize", "off", "--repeats"}, 2, "",
         "vistrel randomize: --no-repeats and --repeats go with on\nTry 'vistrel randomize --help'.\n"},
        {{"randomize", "on", "--repeats", "--no-repeats"}, 2, "",
         "vistrel randomize: give --no-repeats or --repeats, not both\nTry 'vistrel randomize --help'.\n"},
        {{"randomize", "on", "--repeats"}, 0, "Random sets at log-on: on\nDraw: any set each time\n", ""},
    };
    for (const auto& step : steps) {
        run = vistrel(step.args);
        EXPECT_EQ(run.status, step.status) << step.args.back();
        EXPECT_EQ(run.out, step.out) << step.args.back();
        EXPECT_EQ(run.err, step.err) << step.args.back();
    }
    // Going back to repeats takes the setting out of the file again and leaves the section empty,
    // so drawing any set is what an absent setting means.
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Randomize]\n");
}

TEST_F(Cli, WithoutTheLibraryOptionTheMenusLibrary) {
    // Started in any folder, the library that drives.ini names for the menu.
    ProgramRun run = vistrel({"status"}, drive.root());
    EXPECT_EQ(run.status, 0) << run.err;
    run = vistrel({"install", "Sun"}, drive.root());
    EXPECT_EQ(run.status, 0) << run.err;
    // Seeds 100 to 102 are those of Sun, so the command started outside the library still
    // installed from it.
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{100, 101, 102}));

    // Without one, Vistrel's own library, made on first use: the home folder
    // the command starts in is never taken for a library.
    const std::filesystem::path home = drive.root() / "home";
    drive.folder(home / ".cache");
    // There is no [Library] section here, unlike in the drive files of the tests below, so nothing
    // names a library for the program to use.
    const std::string mountsOnly = "[Mounts]\nC:\\=" + drive.drive().string() + "\n";
    run = runProgram(drive, VISTREL_CLI, home, mountsOnly, {"new-group", "Nature"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::filesystem::path own = drive.root() / "data" / "vistrel" / "library";
    EXPECT_TRUE(std::filesystem::exists(own / "Nature" / "group.txt"));
    // A second run lists what the first one made. Finding Nature beside the samples shows that the
    // library was kept and not made anew.
    run = runProgram(drive, VISTREL_CLI, home, mountsOnly, {"list"});
    EXPECT_EQ(run.status, 0) << run.err;
    // It began with the sample sets Vistrel ships.
    EXPECT_EQ(run.out,
              "Nature                group\n"
              "Samples               group\n"
              "Samples/Amber         logo.sys, logow.sys, logos.sys\n"
              "Samples/Green Screen  logo.sys, logow.sys, logos.sys\n"
              "Samples/Mountains     logo.sys, logow.sys, logos.sys\n"
              "Samples/Night Sky     logo.sys, logow.sys, logos.sys\n"
              "Samples/Seaside       logo.sys, logow.sys, logos.sys\n");
}

TEST_F(Cli, ALibraryAtADrivesRootIsShownWithOneBackslash) {
    // The library folder can be reached in two ways, inside drive C: and as the root of L:. The
    // expected texts use its Linux path and not C:\Vistrel.
    const std::string drivesIni = "[Mounts]\nC:\\=" + drive.drive().string() + "\nL:\\=" + drive.library().string() +
                                  "\n[Library]\nFolder=" + drive.library().string() + "\n";
    ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"install", "Sun"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A library off drive C: is named by its Linux path.
    const std::string sun = drive.lib("Sun").string();
    EXPECT_EQ(run.out,
              "c:\\logo.sys: installed from " + sun + "/logo.sys\n"
              "C:\\WINDOWS\\logow.sys: installed from " + sun + "/logow.sys\n"
              "C:\\WINDOWS\\logos.sys: installed from " + sun + "/logos.sys\n");
    run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"install", "Rain"});
    // Vistrel's own messages name a folder off drive C: by its Linux path.
    EXPECT_EQ(run.err, "vistrel install: " + (drive.library() / "Rain").string() + ": there is no such set in the library\n");
    run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"new-group", "Nature"});
    EXPECT_EQ(run.out, "Made the group " + (drive.library() / "Nature").string() + "\n");
    // The Randomizer, whose library root ends in two backslashes there, names the file as the user knows it.
    std::filesystem::remove(drive.lib("Default/logos.sys"));
    // Neither Sun nor Default has logos.sys now, so the Randomizer must fail on that one copy.
    // Removing G and the group Nature made above leaves Sun as the set it draws.
    std::filesystem::remove(drive.lib("Sun/logos.sys"));
    std::filesystem::remove_all(drive.lib("G"));
    std::filesystem::remove_all(drive.lib("Nature"));
    run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: cannot copy " + drive.lib("Default/logos.sys").string() +
                           " to C:\\WINDOWS\\logos.sys: No such file or directory\n");
}

// What stops a change before it writes anything is said once, naming its
// cause, and leaves no Originals and no record behind.
TEST_F(Cli, ADriveThatCannotBeUsedIsNamedAndLeavesNothingBehind) {
    // An install without Originals would first save the current screens as such. Taking them away
    // makes any write that happens before the drive is refused visible as a new folder.
    std::filesystem::remove_all(drive.lib("Originals"));
    const std::filesystem::path missing = drive.root() / "gone.img";
    drive.folder(drive.root() / "plain");
    drive.file(drive.root() / "plain" / "WINDOWS", "a file, not the Windows folder");
    // Windows 3.1 on DOS: a Windows folder, but no screens Windows shows.
    drive.file(drive.root() / "win31" / "IO.SYS", "io");
    // Under DOS this file is a binary part of the system, while Windows 95 and later keep a short
    // text file by that name. The filler bytes are no such text, so together with WIN.COM they
    // must lead to Windows 3.x.
    drive.file(drive.root() / "win31" / "MSDOS.SYS", std::string(40000, '\xe9'));
    drive.file(drive.root() / "win31" / "WINDOWS" / "WIN.COM", "win");
    drive.screen(drive.root() / "win31" / "WINDOWS" / "logow.sys", 400);
    const struct {
        const char* name;
        std::string mount;
        std::string err;
    } cases[] = {
        {"a missing image", "image:" + missing.string(),
         "vistrel install: use disk image " + missing.string() + ": No such file or directory, so nothing was installed.\n"},
        {"C:\\WINDOWS a file", (drive.root() / "plain").string(),
         "vistrel install: C:\\WINDOWS is a file, not the Windows folder, so nothing was installed.\n"},
        {"Windows 3.1", (drive.root() / "win31").string(),
         "vistrel install: Drive C: holds Windows 3.x (WIN.COM in C:\\WINDOWS, no MSDOS.SYS of Windows 95, 98 or ME), "
         "which shows none of these screens, so nothing was installed.\n"},
    };
    // The cases can share a library because a refused install must leave it unchanged. Z: maps the
    // whole Linux file system, so the library folder stays on a mapped drive although C: points
    // elsewhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string drivesIni =
            "[Mounts]\nC:\\=" + c.mount + "\nZ:\\=/\n[Library]\nFolder=" + drive.library().string() + "\n";
        const ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"install", "Sun"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << "no notice of a saving that does not happen";
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(std::filesystem::exists(drive.lib("Originals")));
        EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")).find("Originals Drive"), std::string::npos);
    }
    // Screen 400 was there before the refused install, and a logo.sys was not; both must still
    // hold.
    EXPECT_EQ(TestDrive::read(drive.root() / "win31" / "WINDOWS" / "logow.sys"), TestDrive::screenBytes(400));
    EXPECT_FALSE(std::filesystem::exists(drive.root() / "win31" / "logo.sys"));
}

// Status and list read through the drive, whatever kind it is: here C: is a
// disk image, where no installed screen has a host path.
TEST_F(Cli, StatusAndListOnADiskImage) {
    // Without these tools the test is reported as skipped and ends here, so a computer that lacks
    // them shows no failure.
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    fs::fstest::FatImage image(drive.root() / "win95.img", fs::fstest::FatImage::Layout::Partitioned);
    // Gives the image a Windows folder to install into, with a screen that is in none of the sets.
    // The status below can name G/Moon for it just if the install replaced it inside the image.
    image.put("/WINDOWS/logow.sys", TestDrive::screenBytes(401));
    const std::string drivesIni = "[Mounts]\nC:\\=image:" + image.file().string() + "\nZ:\\=/\n[Library]\nFolder=" +
                                  drive.library().string() + "\n";
    ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"install", "G/Moon"});
    // An ASSERT, because the status and list that follow mean nothing unless the screens of G/Moon
    // reached the image.
    ASSERT_EQ(run.status, 0) << run.err;
    run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"status"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "c:\\logo.sys: as in G/Moon\n"
              "C:\\WINDOWS\\logow.sys: as in G/Moon\n"
              "C:\\WINDOWS\\logos.sys: as in G/Moon\n"
              "Random sets at log-on: off\n");
    run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"list"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("G/Moon     logo.sys, logow.sys, logos.sys\n"), std::string::npos) << run.out;
}

TEST_F(Cli, TheLibraryOptionAndEveryCommandsHelp) {
    // Started anywhere, --library names the library.
    ProgramRun run = vistrel({"--library", drive.library().string(), "install", "Sun"}, drive.root());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{100, 101, 102}));
    // A library folder that does not exist ends the command with status 1 and not 2: the command
    // line itself was well formed.
    run = vistrel({"--library", (drive.root() / "nowhere").string(), "list"}, drive.root());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vistrel list: cannot use " + (drive.root() / "nowhere").string() +
                           " as the library: No such file or directory\n");

    for (const char* command : {"list", "status", "install", "restore", "random", "new-set", "new-group", "move",
                                "delete", "play", "randomize", "leave-out", "take-in", "history", "undo"}) {
        run = vistrel({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        const std::string usage = "Usage: vistrel " + std::string(command);
        // The character after the name is checked as well, a space before arguments or a blank
        // line when there are none. Otherwise the help of "randomize" would pass for that of
        // "random".
        EXPECT_TRUE(run.out.starts_with(usage + " ") || run.out.starts_with(usage + "\n\n")) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
