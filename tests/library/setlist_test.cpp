/*
 * Checks which folders of a library reach the set list, in what order, and how many a limit leaves
 * out. The scan tests build real folders through TestDrive, run ScanSetList into a ProgramValues
 * and compare the lists, the count and the returned leftOut. The order within a level comes from
 * the folder listing, so comparisons with a fixed list go through sorted(), while
 * expectScanShape() checks the order the scan itself keeps. The RememberedScan tests pass one
 * SetListMemory to scan after scan and count the folders read, with tick() between a scan and the
 * next change.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>

#include "library/SetList.h"
#include "platform/fs/host/HostNames.h"
#include "tests/fixtures/FileClock.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::TestDrive;
using List = std::vector<std::string>;

namespace {

// LibraryRoot is the program's path for the folder that drive.lib() reaches on the host; the two
// must name the same place.
ProgramValues libraryValues() {
    ProgramValues values;
    values.LibraryRoot = "C:\\Vistrel\\";
    return values;
}

// For scans meant to fit: a folder left out fails the calling test here, as does a SetCount that
// differs from the list's length.
List scanned(TestDrive& drive, int limit = kMaxSetCount) {
    ProgramValues values = libraryValues();
    const ScanResult result = ScanSetList(drive.fs(), values, limit);
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_EQ(values.SetCount, int(values.SetList.size()));
    return values.SetList;
}

// Works on its own copy, so callers can still check the scan order of the list they pass in.
List sorted(List list) {
    ProgramValues values;
    values.SetList = std::move(list);
    values.SetCount = int(values.SetList.size());
    SortSetList(values);
    EXPECT_EQ(values.SetCount, int(values.SetList.size()));
    return values.SetList;
}

// The final backslash alone tells the levels apart: "Nature\" is top-level, "Nature\Forest" is
// not. An entry must not be empty, since back() needs a character.
bool topLevel(const std::string& entry) { return entry.back() == '\\'; }

// Top-level entries first; then the sub-folders of each top-level entry in
// turn, in the order of their parents.
void expectScanShape(const List& list) {
    auto firstChild = std::find_if_not(list.begin(), list.end(), topLevel);
    EXPECT_TRUE(std::none_of(firstChild, list.end(), topLevel));
    // Starts below index 0 so that a first sub-folder whose parent is the very first entry passes.
    std::ptrdiff_t lastParent = -1;
    for (auto it = firstChild; it != list.end(); ++it) {
        // Keeps the backslash, so "Nature\Forest" gives "Nature\", spelled just as the top-level
        // entry is.
        const std::string parent = it->substr(0, it->find('\\') + 1);
        // The search stops at firstChild, so a missing parent gives the number of top-level
        // entries, which the next check rejects. Siblings share a position, hence "not less" in
        // the check after it.
        const auto position = std::find(list.begin(), firstChild, parent) - list.begin();
        EXPECT_LT(position, firstChild - list.begin()) << *it << " has no top-level entry";
        EXPECT_GE(position, lastParent) << *it << " is out of its parent's turn";
        lastParent = position;
    }
}

// Five top-level folders, Nature and Space made along with their sub-folders, plus three
// sub-folders give the eight entries.
TEST(SetList, WorkedLibraryScansInTwoPassesAndSortsByCharacterCode) {
    TestDrive drive;
    for (const char* folder : {"Space/Mars", "Nature/Forest", "Nature/Sunrise", "Sunset", "Sun", "abstract"})
        drive.folder(drive.lib(folder));

    const List list = scanned(drive);
    ASSERT_EQ(list.size(), 8u);
    expectScanShape(list);
    EXPECT_EQ(sorted(list), (List{"Nature\\", "Nature\\Forest", "Nature\\Sunrise", "Space\\", "Space\\Mars", "Sun\\",
                                  "Sunset\\", "abstract\\"}));
}

// The reserved names match by exact case, at both levels: "Default" is skipped but "default" and
// "DEFAULT" are listed. Names that start with a dot, plain files and a third level such as
// Nature/Forest/Deep are left out too, and a hidden folder takes its sub-folders with it.
TEST(SetList, ListsTwoLevelsOfVisibleFoldersButNotTheReservedNames) {
    TestDrive drive;
    for (const char* folder : {"Originals", "Default", "default", "DEFAULT", "ORIGINALS", "Plain/Sub", "Nature/Forest/Deep",
                               "Nature/Originals", "Nature/Default", "Nature/default", "Hidden/Inside", "Nature/Secret",
                               "Nature/Sys", "C:/Inner", ".cache/Inner", "Nature/.git"})
        drive.folder(drive.lib(folder));
    drive.group("Nature");
    drive.file(drive.lib("Nature/notes.txt"));
    drive.file(drive.lib("logo.ini"));
    drive.file(drive.lib("Randomizer.exe"));
    drive.hide(drive.lib("Hidden"));
    drive.hide(drive.lib("Nature/Secret"));
    drive.hide(drive.lib("Nature/Sys"), true);
    // A link that leads nowhere fails the folder test and is passed over.
    std::filesystem::create_directory_symlink(drive.root() / "nowhere", drive.lib("Gone"));

    // "C:" is a folder of the library, not the drive.
    EXPECT_EQ(sorted(scanned(drive)), (List{"C:\\", "C:\\Inner", "DEFAULT\\", "Nature\\", "Nature\\Forest", "Nature\\default",
                                            "ORIGINALS\\", "Plain\\", "Plain\\Sub", "default\\"}));
}

TEST(SetList, ALargeLibraryListsAsASmallOneDoes) {
    // Enough top-level folders for the scan to look into them two halves at once.
    TestDrive drive;
    // Filled parent by parent, unlike the scan's two passes, so both sides are sorted before they
    // are compared.
    List expected;
    auto folder = [](int i) { return std::string(1, 'F').append(std::to_string(i)); };
    for (int i = 0; i < 700; ++i) {
        const std::string name = folder(i);
        drive.folder(drive.lib(name));
        expected.push_back(name + "\\");
        if (i % 7 == 0) drive.group(name);
        // Gives 0, 1 or 2 sub-folders in turn: 699 over the 700 folders, so 1399 entries in all.
        for (int j = 0; j < i % 3; ++j) {
            const std::string child = std::string(1, 'S').append(std::to_string(j));
            drive.folder(drive.lib(name + "/" + child));
            expected.push_back(name + "\\" + child);
        }
    }
    ProgramValues values = libraryValues();
    EXPECT_EQ(ScanSetList(drive.fs(), values).leftOut, 0);
    expectScanShape(values.SetList);
    EXPECT_EQ(sorted(values.SetList), sorted(expected));
    EXPECT_EQ(values.SetGroups.size(), 100u);
    for (int i = 0; i < 700; ++i)
        EXPECT_EQ(values.SetGroups.count(folder(i) + "\\"), i % 7 == 0 ? 1u : 0u) << i;

    // The same with another thread helping in place of the scan's own second one.
    ScanHelp help;
    ProgramValues helped = libraryValues();
    // The scan runs on a second thread so that this one is free to call help(). ScanHelp and the
    // values are declared before the future, whose destructor waits for the scan, so they outlive
    // it on every way out.
    auto scan = std::async(std::launch::async,
                           [&] { return ScanSetList(drive.fs(), helped, kMaxSetCount, nullptr, &help); });
    help.help();
    EXPECT_EQ(scan.get().leftOut, 0);
    // Compared unsorted: the order must not depend on which thread listed which half.
    EXPECT_EQ(helped.SetList, values.SetList);
    EXPECT_EQ(helped.SetGroups, values.SetGroups);
    help.help();  // the scan is over: at once

    // Scans into values that still hold the full list, so exactly 1000 entries also shows that the
    // old ones were replaced. 399 of the 1399 are left out.
    const ScanResult limited = ScanSetList(drive.fs(), values, 1000);
    EXPECT_EQ(values.SetList.size(), 1000u);
    EXPECT_EQ(limited.leftOut, int(expected.size()) - 1000);
}

TEST(SetList, LibraryOfOnlyOriginalsDefaultAndProgramFilesIsEmpty) {
    TestDrive drive;
    drive.screen(drive.lib("Originals/logo.sys"), 1);
    drive.screen(drive.lib("Default/logo.sys"), 2);
    drive.file(drive.lib("logo.ini"), "[Colors]\n");
    drive.file(drive.lib("Randomizer.exe"));

    ProgramValues values = libraryValues();
    // Stale content makes sure that a scan finding nothing still empties the list and resets the
    // count.
    values.SetList = {"Stale\\"};
    values.SetCount = 1;
    EXPECT_EQ(ScanSetList(drive.fs(), values).leftOut, 0);
    EXPECT_TRUE(values.SetList.empty());
    EXPECT_EQ(values.SetCount, 0);
}

// The closing backslash (0x5C) is compared like any other character. It sorts before lower-case
// letters, so "Sun\" precedes "Sunset\", but after digits, so "Sun2\" precedes "Sun\".
TEST(SetList, SortOrderIsByCharacterCode) {
    const struct {
        List scan;
        List expected;
    } cases[] = {
        {{"apple\\", "Zebra\\"}, {"Zebra\\", "apple\\"}},
        {{"Sunset\\", "Sun\\"}, {"Sun\\", "Sunset\\"}},
        {{"Sun\\", "Sun2\\"}, {"Sun2\\", "Sun\\"}},
        {{"Group\\Set", "Group\\", "Alpha\\"}, {"Alpha\\", "Group\\", "Group\\Set"}},
        // Bytes above 127 (UTF-8 letters) come after every ASCII character.
        {{"\xC3\x89t\xC3\xA9\\", "zoo\\", "Zoo\\"}, {"Zoo\\", "zoo\\", "\xC3\x89t\xC3\xA9\\"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted(c.scan), c.expected);
}

// Three top-level folders and four sub-folders make seven entries. With limit 2 one top-level
// folder and all four sub-folders count as left out, so sub-folders are counted even when their
// parent was dropped.
TEST(SetList, FullListKeepsTheFirstEntriesAndCountsEveryFolderLeftOut) {
    TestDrive drive;
    for (const char* folder : {"A/a1", "B/b1", "B/b2", "C/c1"}) drive.folder(drive.lib(folder));

    const struct {
        int limit;
        std::size_t kept;
        int leftOut;
    } cases[] = {{7, 7, 0}, {5, 5, 2}, {3, 3, 4}, {2, 2, 5}, {0, 0, 7}};
    for (const auto& c : cases) {
        ProgramValues values = libraryValues();
        const ScanResult result = ScanSetList(drive.fs(), values, c.limit);
        // Must stop the test on failure: std::equal below reads as many entries from the unlimited
        // list as this one holds.
        ASSERT_EQ(values.SetList.size(), c.kept) << "limit " << c.limit;
        EXPECT_EQ(values.SetCount, int(c.kept));
        EXPECT_EQ(result.leftOut, c.leftOut) << "limit " << c.limit;
        // The kept entries are the ones an unlimited scan lists first.
        const List all = scanned(drive);
        EXPECT_TRUE(std::equal(values.SetList.begin(), values.SetList.end(), all.begin())) << "limit " << c.limit;
    }
}


// A scan that remembers the last one lists again only the top-level folders
// that changed, and still gives what a fresh scan gives, order and all.
class RememberedScan : public ::testing::Test {
protected:
    RememberedScan() {
        // Past the two-thread split, with groups, a set holding folders, hidden
        // and system sets in a group, a reserved name inside one and a link.
        for (int i = 0; i < 520; ++i) drive.folder(drive.lib("F" + std::to_string(i)));
        for (const char* folder : {"Zoo/Cat", "Zoo/Dog", "Zoo/Secret", "Zoo/Sys", "Zoo/Originals", "Art/Oil", "Plain/Sub",
                                   "Old", "Sun", "Moon", "Star", "Comet"})
            drive.folder(drive.lib(folder));
        for (const char* group : {"Zoo", "Art", "Old"}) drive.group(group);
        drive.hide(drive.lib("Zoo/Secret"));
        drive.hide(drive.lib("Zoo/Sys"), true);
        std::filesystem::create_directory_symlink(drive.root() / "later", drive.lib("Zoo/Link"));
        // With no margin a listing is trusted however recent the folder is, so the tests need no
        // long waits but must call tick() between a scan and the next change.
        memory.margin = std::chrono::nanoseconds(0);
    }

    // The folders the scan read, checked against a fresh scan.
    std::size_t rescan(int limit = kMaxSetCount) {
        ProgramValues fresh = libraryValues();
        const ScanResult freshResult = ScanSetList(drive.fs(), fresh, limit);
        // Taken after the fresh scan, so that only the reads of the remembering scan are counted.
        const std::size_t before = fs::folderScanCount();
        const ScanResult result = ScanSetList(drive.fs(), values, limit, &memory);
        const std::size_t read = fs::folderScanCount() - before;
        EXPECT_EQ(values.SetList, fresh.SetList);
        EXPECT_EQ(values.SetGroups, fresh.SetGroups);
        EXPECT_EQ(values.SetCount, fresh.SetCount);
        EXPECT_EQ(result.leftOut, freshResult.leftOut);
        return read;
    }
    // Changes made from now on are stamped later than anything seen so far.
    void tick() { vistrel::testing::waitForFileClock(drive.root() / "clock"); }

    TestDrive drive;
    ProgramValues values = libraryValues();
    // Lives as long as one test, together with values: each test starts with an empty memory and
    // carries it through its rescans.
    SetListMemory memory;
};

TEST_F(RememberedScan, ReadsTheRootAndWhatChangedAndListsAsAFreshScan) {
    rescan();  // a memory's first scan takes no stamps
    tick();
    // The root, the 520 numbered folders and the eight named top-level ones: 529 reads, because
    // the first scan left nothing to compare with.
    EXPECT_EQ(rescan(), 1u + 520u + 8u);
    tick();
    EXPECT_EQ(rescan(), 1u) << "nothing changed: the root alone";

    auto hostTimes = [](const std::filesystem::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mtim;
    };
    // A removed or newly hidden folder costs no read beyond the root, while a renamed one is read
    // under its new name. Hiding or showing a sub-folder, or making a link's target, does not
    // touch the parent's own times, yet the parent must be listed again.
    const struct {
        const char* name;
        std::function<void()> change;
        std::size_t read;  // the root and the folders listed again
    } cases[] = {
        {"a set added", [&] { drive.folder(drive.lib("Added")); }, 2},
        {"a set removed", [&] { std::filesystem::remove(drive.lib("Moon")); }, 1},
        {"a set renamed", [&] { std::filesystem::rename(drive.lib("Star"), drive.lib("Nova")); }, 2},
        {"a set hidden", [&] { drive.hide(drive.lib("Comet")); }, 1},
        {"a set made a group", [&] { drive.file(drive.lib("Sun/group.txt")); }, 2},
        {"a marker hidden", [&] { drive.hide(drive.lib("Zoo/group.txt")); }, 2},
        {"a marker removed", [&] { std::filesystem::remove(drive.lib("Art/group.txt")); }, 2},
        {"a sub-folder added to a set", [&] { drive.folder(drive.lib("Plain/Inner")); }, 2},
        {"a set in a group hidden", [&] { drive.hide(drive.lib("Zoo/Cat")); }, 2},
        {"a hidden set in a group shown",
         [&] { ::removexattr(drive.lib("Zoo/Secret").c_str(), "user.DOSATTRIB"); }, 2},
        {"the folder a link in a group leads to made", [&] { drive.folder(drive.root() / "later"); }, 2},
        {"a set in a group renamed, the group's time put back",
         [&] {
             // The time is taken before the rename and put back after it. Setting it still moves
             // the folder's change time, so a scan that looked at the modification time alone
             // would miss the rename.
             const struct timespec times[2] = {{0, UTIME_OMIT}, hostTimes(drive.lib("Zoo"))};
             std::filesystem::rename(drive.lib("Zoo/Dog"), drive.lib("Zoo/Wolf"));
             ASSERT_EQ(::utimensat(AT_FDCWD, drive.lib("Zoo").c_str(), times, 0), 0);
         },
         2},
        {"a group's marker in a set, the set's time put back",
         [&] {
             const struct timespec times[2] = {{0, UTIME_OMIT}, hostTimes(drive.lib("F3"))};
             // The marker is found whatever its case: F3 must count as a group at the end of the
             // test.
             drive.file(drive.lib("F3/GROUP.TXT"));
             ASSERT_EQ(::utimensat(AT_FDCWD, drive.lib("F3").c_str(), times, 0), 0);
         },
         2},
        {"nothing", [] {}, 1},
    };
    // The cases build on each other, in this order. The tick after each scan gives the next change
    // a later stamp than that scan saw.
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(rescan(), c.read) << c.name;
        tick();
    }
    EXPECT_EQ(values.SetGroups.count("Sun\\"), 1u);
    EXPECT_EQ(values.SetGroups.count("F3\\"), 1u);
    // Zoo still has its marker file, but a hidden marker makes no group.
    EXPECT_EQ(values.SetGroups.count("Zoo\\"), 0u);
}

// The 528 top-level folders alone overfill a limit of 300, so no sub-folder is in the list. Zoo
// must still be listed again after the change, since leftOut has to count Zoo/Bird: the root, Zoo
// and Added make three reads.
TEST_F(RememberedScan, KeepsTheLimit) {
    rescan(300);
    tick();
    rescan(300);
    tick();
    EXPECT_EQ(rescan(300), 1u);
    drive.folder(drive.lib("Zoo/Bird"));
    drive.folder(drive.lib("Added"));
    EXPECT_EQ(rescan(300), 3u);
}

// The third scan would read the root alone if the second one's stamps counted. The folders are
// younger than the default margin, so all 529 are read again.
TEST_F(RememberedScan, StampsMadeJustBeforeAScanAreNotTrusted) {
    // A coarse file clock may give a change made right after a listing the
    // times the listing saw: what was made within the margin is listed again.
    memory.margin = SetListMemory{}.margin;
    rescan();
    rescan();
    EXPECT_EQ(rescan(), 1u + 520u + 8u);
}

}  // namespace
