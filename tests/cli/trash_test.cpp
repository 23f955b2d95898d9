// vistrel delete puts what it deletes into the desktop's trash, as a file
// manager finds it: the home trash for a library on its file system, the
// trash at the top of the library's own file system otherwise. What leaves
// the library and what the command says are as without a trash.

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <regex>

#include "platform/process/Process.h"
#include "tests/fixtures/Command.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TrashContents.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs vistrel delete as a program and compares the trash it leaves, line by line, with the full
// list expected: folders, files with their contents, and the path recorded for each entry.
// Trashing covers the home trash. TopTrash puts the library on a mounted tmpfs, which is gone once
// the command ends, so its library is copied in from one folder and the outcome copied out to
// another, where the test looks. Sorting lets the expected lists be written in reading order.
Lines sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

class Trashing : public MainWindowTest {
public:
    Trashing() { makeOriginals(); }

    ProgramRun vistrel(const std::vector<std::string>& args) {
        return runProgram(drive, VISTREL_CLI, drive.library(), args);
    }
    stdfs::path homeTrash() const { return drive.dataHome() / "Trash"; }
    // Only the library is resolved, since canonical needs a path that exists and the set is gone
    // by the time its path is compared. An empty argument gives the library's path with a slash at
    // its end.
    std::string at(const std::string& relative) const { return (stdfs::canonical(drive.library()) / relative).string(); }
};

TEST_F(Trashing, ADeletedSetIsInTheHomeTrashWithWhereItWasAndWhen) {
    makeSet("Sun", {0, 1, 2});
    // Taken before the run, so that the date in the trash can be held between two readings of the
    // clock.
    const std::time_t before = std::time(nullptr);
    const ProgramRun run = vistrel({"delete", "Sun"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Deleted the set C:\\Vistrel\\Sun\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(stdfs::exists(drive.lib("Sun")));
    // A folder ends in a slash, a file is followed by its content, 100 plus its slot here, and
    // "Sun: " is followed by the path recorded for the entry.
    EXPECT_EQ(trashContents(homeTrash()), sorted({"Sun/", "Sun/logo.sys 100", "Sun/logow.sys 101",
                                                   "Sun/logos.sys 102", "Sun: " + at("Sun")}));

    const std::string info = TestDrive::read(homeTrash() / "info" / "Sun.trashinfo");
    std::smatch date;
    // The whole text has to match, so a further line or a missing last line feed fails. The one
    // group holds the date.
    ASSERT_TRUE(std::regex_match(info, date,
                                 std::regex("\\[Trash Info\\]\nPath=" + at("Sun") +
                                            "\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n")))
        << info;
    std::tm local{};
    ASSERT_TRUE(strptime(date[1].str().c_str(), "%Y-%m-%dT%H:%M:%S", &local));
    // The date names no zone and is read as local time. With -1 mktime works out for itself
    // whether summer time applies; the 0 left by the initializer would claim that it does not and
    // shift the result by an hour in summer.
    local.tm_isdst = -1;
    const std::time_t deleted = std::mktime(&local);
    // The recorded date has whole seconds only, so a second is allowed on either side.
    EXPECT_GE(deleted, before - 1);
    EXPECT_LE(deleted, std::time(nullptr) + 1);
}

TEST_F(Trashing, EachEntryHasANameOfItsOwnAndItsPathIsPercentEncoded) {
    // A set of the same name deleted again, and one whose folder is in the
    // trash already without its .trashinfo, take the next free name.
    makeSet("Sun", {0});
    // An ASSERT, because the names expected later depend on this entry being there: the second Sun
    // becomes Sun.2 only if the first took the plain name.
    ASSERT_EQ(vistrel({"delete", "Sun"}).status, 0);
    // The content is the base plus the slot, so slot 1 from 200 gives 201. The three deleted sets
    // can be told apart by it.
    makeScreens("Sun", {1}, 200);
    ASSERT_EQ(vistrel({"delete", "Sun"}).status, 0);
    // Only the files side of Sun.3 exists, so looking for a free name among the .trashinfo files
    // alone would pick it. The next set has to become Sun.4 and leave the stray file as it was.
    drive.file(homeTrash() / "files" / "Sun.3" / "stray.txt", "left");
    makeScreens("Sun", {2}, 300);
    ASSERT_EQ(vistrel({"delete", "Sun"}).status, 0);
    makeSet("Star Dust é%", {0});
    ASSERT_EQ(vistrel({"delete", "Star Dust é%"}).status, 0);

    // A space becomes %20, the two UTF-8 bytes of é become %C3%A9 and the percent sign itself %25,
    // while slashes stay. Only the recorded path is encoded; the folder in the trash keeps its
    // plain name.
    const std::string encoded = at("") + "Star%20Dust%20%C3%A9%25";
    EXPECT_EQ(trashContents(homeTrash()),
              sorted({"Sun/", "Sun/logo.sys 100", "Sun: " + at("Sun"), "Sun.2/", "Sun.2/logow.sys 201",
                      "Sun.2: " + at("Sun"), "Sun.3/", "Sun.3/stray.txt left", "Sun.4/", "Sun.4/logos.sys 302",
                      "Sun.4: " + at("Sun"), "Star Dust é%/", "Star Dust é%/logo.sys 100",
                      "Star Dust é%: " + encoded}));
}

TEST_F(Trashing, AHomeTrashThatIsALinkIsNotUsedAndTheSetIsDeletedAsBefore) {
    makeSet("Sun", {0, 1, 2});
    drive.folder(drive.root() / "elsewhere");
    // The folder above has to exist before the link can be made in it.
    drive.folder(drive.dataHome());
    stdfs::create_directory_symlink(drive.root() / "elsewhere", homeTrash());
    const ProgramRun run = vistrel({"delete", "Sun"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Deleted the set C:\\Vistrel\\Sun\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(stdfs::exists(drive.lib("Sun")));
    // The set is gone from the library and did not arrive behind the link either: it was deleted
    // outright, with the same words and status as usual.
    EXPECT_TRUE(stdfs::is_empty(drive.root() / "elsewhere"));
}

// A library on a file system of its own: a tmpfs mounted in a mount
// namespace of the test's own, where the user counts as root (uid 0).
class TopTrash : public Trashing {
public:
    // Skips where a tool is missing or the system does not allow such a namespace. Otherwise it
    // makes the three folders and a library with the set Sun, which every case then copies.
    void SetUp() override {
        for (const char* tool : {"unshare", "mount", "cp", "sh"}) {
            const auto found = process::findProgram(tool);
            if (!found) GTEST_SKIP() << tool << " is not installed";
            tools[tool] = found->string();
        }
        // Tries the mount once for real, as having the tools does not mean being allowed to use
        // them. The argument after the script is its $0, so the tmpfs covers the root folder, but
        // only inside the probe's own namespace.
        const ProgramRun probe = runCommand({tools["unshare"], "--user", "--map-root-user", "--mount", tools["sh"],
                                             "-c", tools["mount"] + " -t tmpfs tmpfs \"$0\"", drive.root().string()},
                                            drive.root());
        if (probe.status != 0) GTEST_SKIP() << "no mount namespace of our own: " << probe.err;
        prepared = drive.root() / "prepared";
        after = drive.root() / "after";
        top = drive.root() / "top";
        for (const stdfs::path& folder : {prepared / "lib", after, top}) drive.folder(folder);
        drive.folder(prepared / "lib" / "Originals");
        for (int slot = 0; slot < 3; ++slot)
            drive.screen(prepared / "lib" / "Sun" / (slot == 0 ? "logo.sys" : slot == 1 ? "logow.sys" : "logos.sys"),
                         100 + slot);
    }

    // Copies prepared onto the mounted top folder, runs vistrel delete Sun
    // on the library there, and copies what the top folder then holds to after.
    ProgramRun deleteOnTop() {
        // After shift 3 the remaining arguments are the vistrel command. 99 and 98 tell a failed
        // mount or copy from a failure of vistrel, whose status is saved because the second cp
        // would overwrite it. That copy must happen in the script, while the mount still exists,
        // and -a keeps the modes and links the cases depend on.
        const std::string script = "top=$1 prepared=$2 after=$3; shift 3\n" + tools["mount"] +
                                   " -t tmpfs tmpfs \"$top\" || exit 99\n" + tools["cp"] +
                                   " -a \"$prepared/.\" \"$top/\" || exit 98\n"
                                   "\"$@\"; status=$?\n" +
                                   tools["cp"] + " -a \"$top/.\" \"$after/\"\nexit $status\n";
        return runProgram(drive, tools["unshare"].c_str(), drive.root(),
                          {"--user", "--map-root-user", "--mount", tools["sh"], "-c", script, "sh", top.string(),
                           prepared.string(), after.string(), VISTREL_CLI, "--library", (top / "lib").string(),
                           "delete", "Sun"});
    }
    // A trash holding the set Sun.
    Lines holdingSun() const {
        // The path is the one under top, where the library was when the command ran, although the
        // trash is looked at in its copy under after.
        return sorted({"Sun/", "Sun/logo.sys 100", "Sun/logow.sys 101", "Sun/logos.sys 102",
                       "Sun: " + (top / "lib" / "Sun").string()});
    }

    std::map<std::string, std::string> tools;
    // What goes onto the mount, what came back from it, and the mount point, which outside the
    // namespace stays an empty folder.
    stdfs::path prepared, after, top;
};

// The user counts as uid 0 in the namespace, hence .Trash-0 and .Trash/0.
TEST_F(TopTrash, TheTrashOfTheLibrarysOwnFileSystemTakesTheSet) {
    struct Case {
        const char* name;
        std::function<void(const stdfs::path& top)> before;
        std::string trash;  // the trash folder below the top that holds the set; "" for none
    };
    const std::vector<Case> cases = {
        {"no trash yet: .Trash-$uid is made", {}, ".Trash-0"},
        {"an administrator's .Trash with the sticky bit",
         [](const stdfs::path& top) {
             stdfs::create_directory(top / ".Trash");
             // Set in a step of its own, since the mode of a new folder is cut down by the umask.
             stdfs::permissions(top / ".Trash", stdfs::perms::all | stdfs::perms::sticky_bit);
         },
         ".Trash/0"},
        {".Trash without the sticky bit is not used",
         [](const stdfs::path& top) {
             stdfs::create_directory(top / ".Trash");
             stdfs::permissions(top / ".Trash", stdfs::perms::all);
         },
         ".Trash-0"},
        {".Trash that is a link is not used",
         [](const stdfs::path& top) {
             // The target has the very mode that is accepted above, so the link alone is the
             // reason to pass it over. The link is relative to keep leading to the folder beside
             // it after each copy; an absolute one would lead back into prepared.
             stdfs::create_directory(top / "shared");
             stdfs::permissions(top / "shared", stdfs::perms::all | stdfs::perms::sticky_bit);
             stdfs::create_directory_symlink("shared", top / ".Trash");
         },
         ".Trash-0"},
        {".Trash-$uid that is a link is not used: the set is deleted as before",
         [](const stdfs::path& top) {
             stdfs::create_directory(top / "elsewhere");
             stdfs::create_directory_symlink("elsewhere", top / ".Trash-0");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(after);
        stdfs::create_directory(after);
        // Clears what the last case added. The library can stay, as the command deletes from a
        // copy of it.
        for (const auto& entry : stdfs::directory_iterator(prepared))
            if (entry.path().filename() != "lib") stdfs::remove_all(entry.path());
        // The first case has no function, and calling an empty one would throw.
        if (c.before) c.before(prepared);

        const ProgramRun run = deleteOnTop();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Deleted the set " + (top / "lib" / "Sun").string() + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(stdfs::exists(after / "lib" / "Sun"));
        // Shows that the library was copied back; without it, a missing Sun would prove nothing.
        EXPECT_TRUE(stdfs::exists(after / "lib" / "Originals"));
        // Never the home trash, on another file system.
        EXPECT_FALSE(stdfs::exists(homeTrash()));
        // Both places are checked in each case, so a set that lands in the wrong trash, or in
        // both, fails too.
        for (const char* trash : {".Trash-0", ".Trash/0"})
            EXPECT_EQ(trashContents(after / trash), trash == c.trash ? holdingSun() : Lines{}) << trash;
        // Nothing went where a link leads.
        for (const char* target : {"elsewhere", "shared"})
            if (stdfs::is_directory(after / target)) {
                EXPECT_TRUE(stdfs::is_empty(after / target)) << target;
            }
    }
}

}  // namespace
