// The one-pass listing of a folder's sub-folders that the library scan uses:
// the same folders a listing with folders gives, and the group marker found
// exactly when a lookup of it finds it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/fs/FileSystem.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::CwdGuard;
using fstest::TempDrive;
namespace stdfs = std::filesystem;
using Names = std::vector<std::string>;

// Runs listSubFolders on small folders built afresh and checks its names and marker flag against
// fixed expectations. The same folder is then asked about through exists and listFolder, so the
// one-pass listing must agree with both calls on filtering and on order. A second test reaches one
// folder through several spellings and checks what a missing folder reports. This helper sorts its
// own copy, which leaves the listing's order intact for the later comparison.
Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SubFolders, VisibleFoldersAndTheMarkerAsALookupFindsIt) {
    struct Case {
        const char* name;
        std::function<void(TempDrive&)> arrange;
        Names folders;
        bool marker;
    };
    const std::vector<Case> cases = {
        {"plain marker", [](TempDrive& d) { d.file("lib/G/group.txt", ""); }, {}, true},
        {"marker in capitals", [](TempDrive& d) { d.file("lib/G/GROUP.TXT", ""); }, {}, true},
        {"hidden marker", [](TempDrive& d) { d.file("lib/G/group.txt"); d.dosAttrib("lib/G/group.txt", "0x2"); }, {},
         false},
        {"system marker", [](TempDrive& d) { d.file("lib/G/group.txt"); d.dosAttrib("lib/G/group.txt", "0x4"); }, {},
         false},
        {"a folder named like the marker", [](TempDrive& d) { d.folder("lib/G/group.txt"); }, {"group.txt"}, false},
        {"the exact spelling decides",
         [](TempDrive& d) {
             // Two files differ only in case here. The hidden one has the very spelling asked for,
             // so it decides the answer, and the visible GROUP.TXT does not stand in for it.
             d.file("lib/G/group.txt");
             d.dosAttrib("lib/G/group.txt", "0x2");
             d.file("lib/G/GROUP.TXT");
         },
         {}, false},
        {"a link to a file counts",
         [](TempDrive& d) {
             d.file("elsewhere.txt");
             stdfs::create_directories(d.host("lib/G"));
             stdfs::create_symlink(d.host("elsewhere.txt"), d.host("lib/G/group.txt"));
         },
         {}, true},
        {"folders only, hidden and system ones left out",
         [](TempDrive& d) {
             d.folder("lib/G/Alpha");
             d.folder("lib/G/Hidden");
             d.dosAttrib("lib/G/Hidden", "0x2");
             d.folder("lib/G/System");
             d.dosAttrib("lib/G/System", "0x4");
             d.file("lib/G/logo.sys");
             d.file("lib/G/notes.txt");
             d.folder("lib/G/beta");
             // A link to a folder is listed under the link's own name. Capitals sort before small
             // letters by byte, hence Alpha, Linked, beta in the expected names.
             stdfs::create_directory_symlink(d.host("lib/G/Alpha"), d.host("lib/G/Linked"));
         },
         {"Alpha", "Linked", "beta"}, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own drive, so files and attributes of one cannot show up in the next.
        TempDrive drive;
        VISTREL_NEED_XATTRS(drive);
        c.arrange(drive);
        auto listed = drive.fs().listSubFolders("C:\\lib\\G", "group.txt");
        ASSERT_TRUE(listed.ok()) << c.name;
        EXPECT_EQ(sorted(listed->names), c.folders) << c.name;
        EXPECT_EQ(listed->holdsMarker, c.marker) << c.name;
        EXPECT_EQ(listed->holdsMarker, drive.fs().exists("C:\\lib\\G\\group.txt", Filter::Normal)) << c.name;

        Names folders;
        const auto entries = drive.fs().listFolder("C:\\lib\\G", Filter::Folders);
        ASSERT_TRUE(entries.ok()) << c.name;
        for (const FolderEntry& entry : entries.value())
            if (entry.folder) folders.push_back(entry.name);
        // Compared unsorted on purpose: the names must come in the same order as listFolder gives
        // them, not merely be the same set.
        EXPECT_EQ(listed->names, folders) << c.name << ": another order than a listing's";
    }
}

TEST(SubFolders, FoldersSpelledInOtherCaseOrRelativeAreFound) {
    TempDrive drive;
    drive.folder("lib/Group/Set");
    drive.file("lib/Group/group.txt");
    CwdGuard cwd;
    stdfs::current_path(drive.host("lib"));
    // The relative spellings start from the host folder lib, made current above, which is C:\lib
    // on the drive. Case, doubled trailing backslashes and a step up through ".." must all lead to
    // the same folder.
    for (const char* path : {"C:\\lib\\Group", "c:\\LIB\\gROUP\\", ".\\Group\\\\", "group\\", "..\\lib\\Group"}) {
        auto listed = drive.fs().listSubFolders(path, "group.txt");
        ASSERT_TRUE(listed.ok()) << path;
        EXPECT_EQ(listed->names, Names{"Set"}) << path;
        EXPECT_TRUE(listed->holdsMarker) << path;
    }

    auto missing = drive.fs().listSubFolders(".\\Gone\\\\");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
    EXPECT_EQ(missing.error().operation, "list");
    // The error carries the path exactly as the caller wrote it, trailing backslashes included.
    EXPECT_EQ(missing.error().path, ".\\Gone\\\\");
}

}  // namespace
}  // namespace vistrel::fs
