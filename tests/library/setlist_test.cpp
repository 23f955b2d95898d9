#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/SetList.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::TestDrive;
using List = std::vector<std::string>;

namespace {

ProgramValues libraryValues() {
    ProgramValues values;
    values.LibraryRoot = "C:\\Vistrel\\";
    return values;
}

List scanned(TestDrive& drive, int limit = kMaxSetCount) {
    ProgramValues values = libraryValues();
    const ScanResult result = ScanSetList(drive.fs(), values, limit);
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_EQ(values.SetCount, int(values.SetList.size()));
    return values.SetList;
}

List sorted(List list) {
    ProgramValues values;
    values.SetList = std::move(list);
    values.SetCount = int(values.SetList.size());
    SortSetList(values);
    EXPECT_EQ(values.SetCount, int(values.SetList.size()));
    return values.SetList;
}

bool topLevel(const std::string& entry) { return entry.back() == '\\'; }

// Top-level entries first; then the sub-folders of each top-level entry in
// turn, in the order of their parents.
void expectScanShape(const List& list) {
    auto firstChild = std::find_if_not(list.begin(), list.end(), topLevel);
    EXPECT_TRUE(std::none_of(firstChild, list.end(), topLevel));
    std::ptrdiff_t lastParent = -1;
    for (auto it = firstChild; it != list.end(); ++it) {
        const std::string parent = it->substr(0, it->find('\\') + 1);
        const auto position = std::find(list.begin(), firstChild, parent) - list.begin();
        EXPECT_LT(position, firstChild - list.begin()) << *it << " has no top-level entry";
        EXPECT_GE(position, lastParent) << *it << " is out of its parent's turn";
        lastParent = position;
    }
}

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

TEST(SetList, ListsTwoLevelsOfVisibleFoldersButNotTheReservedNames) {
    TestDrive drive;
    for (const char* folder : {"Originals", "Default", "default", "DEFAULT", "ORIGINALS", "Plain/Sub", "Nature/Forest/Deep",
                               "Nature/Originals", "Nature/Default", "Nature/default", "Hidden/Inside", "Nature/Secret",
                               "Nature/Sys", "C:/Inner"})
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
    List expected;
    auto folder = [](int i) { return std::string(1, 'F').append(std::to_string(i)); };
    for (int i = 0; i < 700; ++i) {
        const std::string name = folder(i);
        drive.folder(drive.lib(name));
        expected.push_back(name + "\\");
        if (i % 7 == 0) drive.group(name);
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
    values.SetList = {"Stale\\"};
    values.SetCount = 1;
    EXPECT_EQ(ScanSetList(drive.fs(), values).leftOut, 0);
    EXPECT_TRUE(values.SetList.empty());
    EXPECT_EQ(values.SetCount, 0);
}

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
        ASSERT_EQ(values.SetList.size(), c.kept) << "limit " << c.limit;
        EXPECT_EQ(values.SetCount, int(c.kept));
        EXPECT_EQ(result.leftOut, c.leftOut) << "limit " << c.limit;
        // The kept entries are the ones an unlimited scan lists first.
        const List all = scanned(drive);
        EXPECT_TRUE(std::equal(values.SetList.begin(), values.SetList.end(), all.begin())) << "limit " << c.limit;
    }
}

}  // namespace
