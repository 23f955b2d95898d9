// Listings with attribute filters and DOS name patterns.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/fs/FileSystem.h"
#include "platform/fs/host/HostNames.h"
#include "platform/fs/Pattern.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::CwdGuard;
using fstest::TempFolder;
using fstest::TempDrive;
namespace stdfs = std::filesystem;
using Names = std::vector<std::string>;

// Drains a listing: next() is called until it gives the empty string, which marks the end, and the
// names keep the order the listing gave them.
Names all(Listing listing) {
    Names names;
    for (std::string name = listing.next(); !name.empty(); name = listing.next()) names.push_back(name);
    return names;
}

// Works on its own copy, so the caller's list keeps its order. The order is by bytes: ".", ".."
// and "Set" come before "archive.sys", so expected and found lists must both pass through here
// before they are compared.
Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The rows pin where DOS matching differs from a plain glob. "*.*" takes README though it has no
// dot, "logo.*" takes "logo", and "*." takes names without an extension. A "?" needs exactly one
// character, so "logo?.sys" refuses logo.sys. Brackets are ordinary characters, so "gr[o]up" does
// not match "group".
TEST(Pattern, MatchesAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "logo.sys", true},      {"*.*", "README", true},        {"*.*", ".", true},
        {"*", "a.b.c", true},           {"*.SYS", "logo.sys", true},    {"*.sys", "logo.bmp", false},
        {"LOGO?.sys", "logow.sys", true}, {"logo?.sys", "logo.sys", false}, {"?", "..", false},
        {"l*s", "logos", true},         {"l*s", "logo", false},         {"*o*o*", "logo.sys", true},
        {"logo.*", "logo", true},       {"logo.*", "logo.sys", true},   {"*.", "README", true},
        {"*.", "readme.txt", false},    {"readme.", "README", true},    {"group.txt", "GROUP.TXT", true},
        {"gr[o]up", "group", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
    }
}

// A library folder whose entries carry every attribute the filters look at.
class ListingTest : public ::testing::Test {
protected:
    // Runs before each test, on that test's own drive. The entries come first and the attributes
    // after, because an attribute needs a file or folder to sit on.
    void SetUp() override {
        drive.file("lib/logo.sys");   // hidden, Wine's form
        drive.file("lib/logow.sys");  // ordinary
        drive.file("lib/logos.sys");  // system, Samba's binary form
        drive.file("lib/readonly.sys");
        drive.file("lib/archive.sys");
        drive.file("lib/group.txt");
        drive.folder("lib/Set");
        drive.folder("lib/Secret");  // hidden folder
        drive.folder("lib/Set/Inner");
        drive.file("lib/Set/logo.sys");
        drive.readOnly("lib/readonly.sys");
        // Without extended attributes the hidden and system marks are left out and all the entries
        // count as ordinary. Tests that rely on the marks therefore start with
        // VISTREL_NEED_XATTRS; the others keep to entries that carry none.
        if (drive.xattrs()) {
            drive.dosAttrib("lib/logo.sys", "0x2");
            // The value holds NUL bytes, so its length has to be given. A std::string made from
            // the bare pointer would stop after "0x4"; sizeof less one keeps all 12 bytes and
            // drops the NUL that ends the literal.
            static const char samba[] = "0x4\0\x03\x00\x04\x00\x04\x00\x00\x00";
            drive.dosAttrib("lib/logos.sys", std::string(samba, sizeof samba - 1));
            drive.dosAttrib("lib/archive.sys", "0x20");
            // 0x12 is the hidden bit 0x2, as on logo.sys, together with 0x10, the bit DOS sets on
            // a folder.
            drive.dosAttrib("lib/Secret", "0x12");
        }
    }
    TempDrive drive;
};

// Hidden adds hidden files to the ordinary ones, and Folders adds folders to them but no hidden
// file or hidden folder. A system file appears under none of the three. Read-only and archive
// files count as ordinary.
TEST_F(ListingTest, HiddenFoundOnlyWithTheHiddenFilterSystemByNone) {
    VISTREL_NEED_XATTRS(drive);
    struct Case {
        const char* path;
        Filter filter;
        // The name as stored on the host, not as asked for: "C:\LIB\LOGO.SYS" gives "logo.sys".
        const char* found;  // "" for nothing
    } cases[] = {
        {"C:\\lib\\logo.sys", Filter::Normal, ""},
        {"C:\\lib\\logo.sys", Filter::Hidden, "logo.sys"},
        {"C:\\lib\\logo.sys", Filter::Folders, ""},
        {"C:\\lib\\logos.sys", Filter::Normal, ""},
        {"C:\\lib\\logos.sys", Filter::Hidden, ""},
        {"C:\\lib\\logos.sys", Filter::Folders, ""},
        {"C:\\lib\\logow.sys", Filter::Normal, "logow.sys"},
        {"C:\\lib\\readonly.sys", Filter::Normal, "readonly.sys"},
        {"C:\\lib\\archive.sys", Filter::Normal, "archive.sys"},
        {"C:\\lib\\logow.sys", Filter::Folders, "logow.sys"},
        {"C:\\lib\\Set", Filter::Normal, ""},
        {"C:\\lib\\Set", Filter::Hidden, ""},
        {"C:\\lib\\Set", Filter::Folders, "Set"},
        {"C:\\lib\\Secret", Filter::Folders, ""},
        // capitals find the name as stored
        {"C:\\LIB\\LOGO.SYS", Filter::Hidden, "logo.sys"},
        {"c:\\Lib\\LOGOW.SYS", Filter::Normal, "logow.sys"},
        {"C:\\LIB\\set", Filter::Folders, "Set"},
        {"C:\\lib\\\\Set\\\\logo.sys", Filter::Normal, "logo.sys"},
        // missing things list nothing
        {"C:\\lib\\nothing.sys", Filter::Hidden, ""},
        {"C:\\nowhere\\*.*", Filter::Folders, ""},
        {"C:\\lib\\logow.sys\\*.*", Filter::Folders, ""},
        {"Q:\\*.*", Filter::Folders, ""},
        {"C:\\lib/x", Filter::Folders, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " filter " + std::to_string(int(c.filter)));
        EXPECT_EQ(drive.fs().find(c.path, c.filter), c.found);
        // exists() has to agree with find() on each row: an entry exists under a filter exactly
        // when find() gives a name that is not empty.
        EXPECT_EQ(drive.fs().exists(c.path, c.filter), *c.found != '\0');
    }
}

TEST_F(ListingTest, PatternsAndFilters) {
    VISTREL_NEED_XATTRS(drive);
    // The files that are neither hidden nor system. Each filter lists these, so the rows below
    // state what a filter adds to them.
    const Names plain{"archive.sys", "group.txt", "logow.sys", "readonly.sys"};
    // Takes its lists by value, so plain stays as it is for the next row.
    auto plus = [](Names names, Names more) {
        names.insert(names.end(), more.begin(), more.end());
        return sorted(names);
    };
    struct Case {
        const char* pattern;
        Filter filter;
        Names expected;  // in any order
    } cases[] = {
        {"C:\\lib\\*.*", Filter::Normal, plain},
        {"C:\\lib\\*.*", Filter::Hidden, plus(plain, {"logo.sys"})},
        {"C:\\lib\\*.*", Filter::Folders, plus(plain, {".", "..", "Set"})},
        {"C:\\lib\\*", Filter::Folders, plus(plain, {".", "..", "Set"})},
        {"C:\\lib\\", Filter::Folders, plus(plain, {".", "..", "Set"})},
        {"C:\\LIB\\\\", Filter::Folders, plus(plain, {".", "..", "Set"})},
        {"C:\\lib\\", Filter::Hidden, plus(plain, {"logo.sys"})},
        {"C:\\lib\\LOGO?.SYS", Filter::Hidden, {"logow.sys"}},
        {"C:\\lib\\logo*", Filter::Hidden, {"logo.sys", "logow.sys"}},
        {"C:\\lib\\*.SYS", Filter::Normal, {"archive.sys", "logow.sys", "readonly.sys"}},
        {"C:\\lib\\s*", Filter::Folders, {"Set"}},
        {"C:\\lib\\s*", Filter::Normal, {}},
        {"C:\\lib\\Set\\*.*", Filter::Folders, {".", "..", "Inner", "logo.sys"}},
        {"C:\\*.*", Filter::Folders, {"lib"}},  // a drive root has no "." and ".."
        {"C:\\", Filter::Folders, {"lib"}},
    };
    // A row to trace: "LOGO?.SYS" with Hidden gives logow.sys alone, since logo.sys has no
    // character for the "?" and logos.sys is a system file. A path that ends in a backslash lists
    // the same as one that ends in "*.*".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " filter " + std::to_string(int(c.filter)));
        EXPECT_EQ(sorted(all(drive.fs().list(c.pattern, c.filter))), sorted(c.expected));
    }
}

TEST_F(ListingTest, DotEntriesComeFirstThenTheFolderOrder) {
    Names names = all(drive.fs().list("C:\\lib\\Set\\", Filter::Folders));
    // Has to stop the test on failure, because the lines below index the first two names and step
    // past them. The four are ".", "..", Inner and logo.sys.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], ".");
    EXPECT_EQ(names[1], "..");
    Names host;
    // Read straight from the host and left unsorted, since the order itself is under test. Nothing
    // may change the folder between the two readings.
    for (const auto& e : stdfs::directory_iterator(drive.host("lib/Set"))) host.push_back(e.path().filename());
    EXPECT_EQ(Names(names.begin() + 2, names.end()), host);  // readdir order, as directory_iterator gives it
    // find() gives the first name of the listing, and here that is the dot entry.
    EXPECT_EQ(drive.fs().find("C:\\lib\\Set\\*.*", Filter::Folders), ".");
}

TEST_F(ListingTest, NextKeepsReturningEmptyAtTheEnd) {
    Listing listing = drive.fs().list("C:\\lib\\logow.sys", Filter::Normal);
    EXPECT_EQ(listing.next(), "logow.sys");
    EXPECT_EQ(listing.next(), "");
    EXPECT_EQ(listing.next(), "");
    // Two listings do not disturb each other.
    Listing a = drive.fs().list("C:\\lib\\*.txt", Filter::Normal);
    // Both listings are open before either is read. Only one file matches, so if they shared a
    // position the second next() would give the empty string.
    Listing b = drive.fs().list("C:\\lib\\*.txt", Filter::Normal);
    EXPECT_EQ(a.next(), "group.txt");
    EXPECT_EQ(b.next(), "group.txt");
}

TEST_F(ListingTest, RelativeToTheCurrentDirectory) {
    // setCurrentDirectory moves the whole process, and tests that run later would inherit the
    // folder, so the guard is set up before the first move.
    CwdGuard guard;
    // The relative paths below mean nothing unless this worked, hence ASSERT.
    ASSERT_TRUE(drive.fs().setCurrentDirectory("C:\\LIB"));
    EXPECT_EQ(drive.fs().find("SET", Filter::Folders), "Set");
    EXPECT_EQ(drive.fs().find("Set\\Logo.sys", Filter::Normal), "logo.sys");
    EXPECT_EQ(sorted(all(drive.fs().list("set\\*.*", Filter::Folders))), sorted({".", "..", "Inner", "logo.sys"}));
    EXPECT_EQ(drive.fs().find("group.txt", Filter::Normal), "group.txt");
    // Climbs from C:\lib to the root and comes down again by name, so the answer is the folder's
    // stored name and not "..".
    EXPECT_EQ(drive.fs().find("..\\lib", Filter::Folders), "lib");
}

TEST(Listing, HostNamesWithABackslashAreLeftOut) {
    TempDrive drive;
    // One file on the host, named a\b.sys: Linux separates with "/" alone. In a Windows path the
    // same text would mean b.sys in a folder a, so the listing cannot offer it.
    drive.file("lib/a\\b.sys");
    drive.file("lib/ok.sys");
    EXPECT_EQ(all(drive.fs().list("C:\\lib\\*.*", Filter::Normal)), Names{"ok.sys"});
}

// Linux hides a name that begins with a dot, and so do Wine and Samba: a home
// folder's .cache or .config is no set. Only the name counts, never a folder
// on the way, a drive's root or a mount; nothing is renamed.
TEST(Listing, ANameThatBeginsWithADotIsHidden) {
    TempFolder temp;
    // create_directories makes the parents too, so .config comes into being on the way to Moon.
    for (const char* folder : {"c/home/.cache", "c/home/Sun", "c/home/.config/Moon", ".d"})
        stdfs::create_directories(temp.path() / folder);
    fstest::writeHostFile(temp.path() / "c/home/.profile", "");
    FileSystem fs(MountTable{{{"C:\\", temp.path() / "c"}, {"D:\\", temp.path() / ".d"}}, "C:\\WINDOWS"});

    const struct {
        const char* path;
        Filter filter;
        const char* found;
    } cases[] = {
        {"C:\\home\\.cache", Filter::Folders, ""},
        {"C:\\home\\.profile", Filter::Normal, ""},
        {"C:\\home\\.profile", Filter::Hidden, ".profile"},
        {"C:\\home\\.config\\Moon", Filter::Folders, "Moon"},
        {"C:\\home\\Sun", Filter::Folders, "Sun"},
    };
    for (const auto& c : cases) EXPECT_EQ(fs.find(c.path, c.filter), c.found) << c.path;
    // The entries "." and ".." stay in the listing although they begin with a dot; .cache, .config
    // and .profile drop out.
    EXPECT_EQ(sorted(all(fs.list("C:\\home\\*", Filter::Folders))), sorted({".", "..", "Sun"}));
    // Hidden brings back the hidden file but no folder, so .cache and .config stay out here too.
    EXPECT_EQ(all(fs.list("C:\\home\\*", Filter::Hidden)), Names{".profile"});
    auto folders = fs.listSubFolders("C:\\home");
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->names, Names{"Sun"});

    EXPECT_TRUE(fs.attributes("C:\\home\\.cache")->hidden);
    EXPECT_FALSE(fs.attributes("C:\\home\\.config\\Moon")->hidden);
    EXPECT_FALSE(fs.attributes("D:\\")->hidden);
    // Clearing the attributes succeeds, yet the file is still hidden afterwards, because its name
    // alone makes it so. The file also keeps its name on the host.
    ASSERT_TRUE(fs.setAttributes("C:\\home\\.profile", Attributes{}));
    EXPECT_TRUE(stdfs::exists(temp.path() / "c/home/.profile"));
    EXPECT_TRUE(fs.attributes("C:\\home\\.profile")->hidden);
}

TEST(Listing, AMountedFolderIsAnEntryOfItsWindowsParent) {
    TempFolder temp;
    stdfs::create_directories(temp.path() / "c");
    stdfs::create_directories(temp.path() / "startup");
    FileSystem fs(MountTable{{{"C:\\", temp.path() / "c"},
                              {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", temp.path() / "startup"}},
                             "C:\\WINDOWS"});
    EXPECT_EQ(fs.find("c:\\windows\\start menu\\programs\\startup", Filter::Folders), "StartUp");
    EXPECT_EQ(fs.find("C:\\WINDOWS\\Start Menu\\Programs\\StartUp", Filter::Normal), "");
    // Written after the FileSystem was made, so the listing has to read the mounted folder when it
    // is asked.
    fstest::writeHostFile(temp.path() / "startup" / "Randomizer.desktop", "");
    EXPECT_EQ(fs.find("C:\\WINDOWS\\Start Menu\\Programs\\StartUp\\*.desktop", Filter::Normal), "Randomizer.desktop");
}

TEST(Listing, ALargeLibraryIsNotScannedForExactNames) {
    // A library of many sets: a name spelled as stored costs a stat, never a folder scan.
    TempDrive drive;
    for (int i = 0; i < 400; ++i) drive.file("lib/Set" + std::to_string(i) + "/Sub/logo.sys");
    // The counter runs on across tests, so only the difference from this point says anything.
    const std::size_t before = folderScanCount();
    for (int i = 0; i < 400; ++i) {
        const std::string set = "C:\\lib\\Set" + std::to_string(i);
        ASSERT_EQ(drive.fs().find(set, Filter::Folders), "Set" + std::to_string(i));
        ASSERT_EQ(drive.fs().find(set + "\\Sub", Filter::Folders), "Sub");
        ASSERT_TRUE(drive.fs().hostPath(set + "\\Sub\\logo.sys"));
    }
    EXPECT_EQ(folderScanCount(), before);
    // Another spelling scans the one folder where the name differs.
    EXPECT_EQ(drive.fs().find("C:\\lib\\SET7\\Sub", Filter::Folders), "Sub");
    // SET7 differs from the stored Set7, which costs one scan of lib. Sub is spelled as stored and
    // costs none, so the count rises by exactly one.
    EXPECT_EQ(folderScanCount(), before + 1);
}

}  // namespace
}  // namespace vistrel::fs
