// The stamped listing a scan memory keeps: it sees every entry whose change
// could change what the listing gives while the folder's own times stay, and
// a check of those stamps notices each such change. FAT gives no stamps.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <functional>

#include "platform/fs/FileSystem.h"
#include "platform/fs/host/HostDrive.h"
#include "tests/fixtures/FileClock.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::TempDrive;
namespace stdfs = std::filesystem;
using Names = std::vector<std::string>;

// A folder of a set-like group: sets (one hidden, one system), the marker,
// the marker in other letters, screens, a link to a set and one to nothing.
void makeGroup(TempDrive& d) {
    for (const char* set : {"lib/G/Alpha", "lib/G/Hidden", "lib/G/System"}) d.folder(set);
    d.dosAttrib("lib/G/Hidden", "0x2");
    d.dosAttrib("lib/G/System", "0x4");
    d.file("lib/G/group.txt", "");
    d.file("lib/G/Group.Txt", "");
    d.file("lib/G/logo.sys");
    d.file("lib/G/notes.txt");
    // Linked and Alpha are one folder under two names, so a change to Alpha shows through both
    // entries. Nowhere dangles until a test creates lib/Later.
    stdfs::create_directory_symlink(d.host("lib/G/Alpha"), d.host("lib/G/Linked"));
    stdfs::create_directory_symlink(d.host("lib/Later"), d.host("lib/G/Nowhere"));
}

// Keeps the order of the seen entries. The caller must have checked that seen is set, since it is
// dereferenced here unasked.
Names seenNames(const SubFolders& listed, bool listedOnly) {
    Names names;
    for (const SeenEntry& entry : *listed.seen)
        if (!listedOnly || entry.listed) names.push_back(entry.name);
    return names;
}

TEST(Stamps, AStampedListingSeesFoldersMarkersAndLinks) {
    TempDrive drive;
    VISTREL_NEED_XATTRS(drive);
    makeGroup(drive);
    auto plain = drive.fs().listSubFolders("C:\\lib\\G", "group.txt");
    auto stamped = drive.fs().stampedSubFolders("C:\\lib\\G", "group.txt");
    ASSERT_TRUE(plain.ok() && stamped.ok());
    EXPECT_FALSE(plain->seen);
    ASSERT_TRUE(stamped->seen);
    EXPECT_EQ(stamped->names, plain->names);
    EXPECT_EQ(stamped->holdsMarker, plain->holdsMarker);
    // The listed ones are the names, in their order; plain files are not seen.
    EXPECT_EQ(seenNames(*stamped, true), stamped->names);
    Names seen = seenNames(*stamped, false);
    // Only the listed entries have a promised order, so the full list is sorted before comparing.
    // Sorting is by byte, capitals first, which puts group.txt last.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Names{"Alpha", "Group.Txt", "Hidden", "Linked", "Nowhere", "System", "group.txt"}));

    for (const SeenEntry& entry : *stamped->seen) {
        struct stat st {};
        if (entry.name == "Nowhere") {
            // An empty stamp still lets a later check notice the target: once it exists, its real
            // inode and time differ from the zeros kept here.
            EXPECT_EQ(entry.stamp, Stamp{}) << "a link to nothing is nothing there";
            continue;
        }
        // stat follows links, so for Linked it yields the inode and times of Alpha, not those of
        // the link itself.
        ASSERT_EQ(::stat(drive.host("lib/G/" + entry.name).c_str(), &st), 0);
        EXPECT_EQ(entry.stamp.inode, st.st_ino) << entry.name << ": the entry a link leads to";
        // The status change time as one count of nanoseconds: 2 s and 5 ns give 2'000'000'005. The
        // seconds are widened to 64 bits before the multiplication so that it cannot overflow a
        // narrower type.
        EXPECT_EQ(entry.stamp.changed, std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec);
    }
    EXPECT_TRUE(drive.fs().stampsUnchanged("C:\\lib\\G", *stamped->seen));
}

TEST(Stamps, EveryChangeThatCanChangeTheListingIsNoticed) {
    struct Case {
        const char* name;
        std::function<void(TempDrive&)> change;
        // What stampsUnchanged must answer after the change: false where the change has to be
        // noticed.
        bool unchanged;
    };
    auto mtimeOf = [](const stdfs::path& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mtim;
    };
    const std::vector<Case> cases = {
        {"a set hidden", [](TempDrive& d) { d.dosAttrib("lib/G/Alpha", "0x2"); }, false},
        {"a hidden set shown", [](TempDrive& d) { ::removexattr(d.host("lib/G/Hidden").c_str(), "user.DOSATTRIB"); },
         false},
        {"a system set made plain", [](TempDrive& d) { d.dosAttrib("lib/G/System", "0x0"); }, false},
        {"the marker hidden", [](TempDrive& d) { d.dosAttrib("lib/G/group.txt", "0x2"); }, false},
        {"the marker in other letters hidden", [](TempDrive& d) { d.dosAttrib("lib/G/Group.Txt", "0x2"); }, false},
        {"the folder a link leads to appears", [](TempDrive& d) { d.folder("lib/Later"); }, false},
        {"the set a link leads to replaced by a file",
         [](TempDrive& d) {
             stdfs::remove_all(d.host("lib/G/Alpha"));
             d.file("lib/G/Alpha");
         },
         false},
        {"a set's times put back after a change",
         [&](TempDrive& d) {
             const stdfs::path set = d.host("lib/G/Alpha");
             // Must be read before Inner is created, because adding a subfolder moves the set's
             // modification time. UTIME_OMIT leaves the access time alone. Putting the old time
             // back hides the change from a check of modification times, but the kernel moves the
             // status change time on, and no call can set that one back.
             const struct timespec times[2] = {{0, UTIME_OMIT}, mtimeOf(set)};
             d.folder("lib/G/Alpha/Inner");
             // A failed assertion here leaves only the lambda; the case loop goes on to its check.
             ASSERT_EQ(::utimensat(AT_FDCWD, set.c_str(), times, 0), 0);
         },
         false},
        {"a screen rewritten", [](TempDrive& d) { d.file("lib/G/logo.sys", "new screen"); }, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own drive, so no change carries over into the next one.
        TempDrive drive;
        VISTREL_NEED_XATTRS(drive);
        makeGroup(drive);
        auto stamped = drive.fs().stampedSubFolders("C:\\lib\\G", "group.txt");
        ASSERT_TRUE(stamped.ok() && stamped->seen) << c.name;
        // File times advance in clock ticks. A change made in the same tick as the group's
        // creation could get the very time already stamped and go unnoticed, so the clock has to
        // move on first.
        vistrel::testing::waitForFileClock(drive.temp() / "clock");
        c.change(drive);
        EXPECT_EQ(drive.fs().stampsUnchanged("C:\\lib\\G", *stamped->seen), c.unchanged) << c.name;
    }
}

TEST(Stamps, NoneOnFatNorForAFolderThatIsGone) {
    TempDrive drive;
    VISTREL_NEED_XATTRS(drive);
    makeGroup(drive);
    DosAttributeCalls fat;
    // Stands in for a FAT drive: every path counts as being on FAT, and every attribute query
    // succeeds with no bits set.
    fat.onFat = [](const char*) { return true; };
    fat.getFat = [](int, std::uint32_t& bits) {
        bits = 0;
        return 0;
    };
    HostDrive onFat(fat);
    auto listed = onFat.subFolders(Place{drive.host("lib"), {"G"}, "list", "F:\\G"}, "group.txt", true).value();
    ASSERT_TRUE(listed.ok());
    // Alpha, Hidden, System and Linked. The attributes makeGroup stored do not count, as the FAT
    // query reports zero bits; Nowhere leads to no folder.
    EXPECT_EQ(listed->names.size(), 4u) << "every folder and link to one: no hidden bits here";
    EXPECT_FALSE(listed->seen) << "FAT times are too coarse to tell a change by";

    auto stamped = drive.fs().stampedSubFolders("C:\\lib\\G", "group.txt");
    ASSERT_TRUE(stamped.ok() && stamped->seen);
    // Renaming keeps the folder's inode and all its entries, so only the path has stopped leading
    // there.
    stdfs::rename(drive.host("lib/G"), drive.host("lib/Moved"));
    EXPECT_FALSE(drive.fs().stampsUnchanged("C:\\lib\\G", *stamped->seen));
    // With no stamps to compare, a check of entries alone would find nothing different; the folder
    // itself has to be looked for as well.
    EXPECT_FALSE(drive.fs().stampsUnchanged("C:\\lib\\G", {})) << "a folder that is gone is no unchanged one";
}

}  // namespace
}  // namespace vistrel::fs
