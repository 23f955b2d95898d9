// A host folder on a FAT file system (an old PC's partition mounted as vfat):
// hidden, system and archive are the FAT entry's own bits, and a name found
// in other letters is given as stored. Through the attribute calls' seam
// everywhere; against a real vfat mount where this machine can make one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/fs/host/DosAttributes.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/host/HostDrive.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

namespace stdfs = std::filesystem;

// FAT entries kept in memory, by inode, for files below one folder.
struct FakeFat {
    // Any path that begins with this text counts as lying on FAT; everything else is left to the
    // extended attribute.
    stdfs::path root;
    // Keyed by inode because the get and set calls receive only an open descriptor, never a path.
    // A file without an entry reads as 0.
    std::map<ino_t, std::uint32_t> bits;

    // The three calls hold a pointer to this object, so it must outlive the drive they are given
    // to and must not be moved meanwhile.
    DosAttributeCalls calls() {
        DosAttributeCalls c;
        c.onFat = [this](const char* path) { return std::string_view(path).starts_with(root.string()); };
        c.getFat = [this](int fd, std::uint32_t& out) {
            struct stat st;
            if (::fstat(fd, &st) != 0) return errno;
            // The folder bit, 0x10, comes from the host's file mode and is never stored. Setting
            // 0x12 on a folder stores 0x02 and reads back as 0x12.
            out = bits[st.st_ino] | (S_ISDIR(st.st_mode) ? 0x10u : 0u);
            return 0;
        };
        c.setFat = [this](int fd, std::uint32_t in) {
            struct stat st;
            if (::fstat(fd, &st) != 0) return errno;
            bits[st.st_ino] = in & ~0x10u;
            return 0;
        };
        return c;
    }
    // Gives a reference, so a test can both set the bits beforehand and read what the drive
    // stored.
    std::uint32_t& of(const stdfs::path& file) { return bits[ino(file)]; }
    // The structure starts zeroed, so a file that does not exist gives inode 0 rather than a
    // random number.
    static ino_t ino(const stdfs::path& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_ino;
    }
};

// The names the drive lists in folder, as stored.
std::vector<std::string> matches(Drive& drive, const Place& folder, std::string_view pattern, Filter filter) {
    std::vector<std::string> names;
    (void)drive.list(folder, pattern, filter, [&](const FolderEntry& entry) {
        // Returning true asks for the next entry, so the whole folder is collected.
        names.push_back(entry.name);
        return true;
    });  // a folder that cannot be listed lists nothing
    return names;
}

Result<Attributes> attributes(Drive& drive, const Place& place) {
    auto found = drive.stat(place, false);
    if (!found) return found.error();
    return *found->attributes;
}

// Joins with commas, and an empty list gives "": logo.sys and plain.sys become
// "logo.sys,plain.sys".
std::string names(const std::vector<std::string>& list) {
    std::string all;
    for (const std::string& n : list) all += (all.empty() ? "" : ",") + n;
    return all;
}

TEST(FatFolder, AttributesAreTheFatBitsNotTheExtendedAttribute) {
    fstest::TempFolder temp;
    const stdfs::path fat = temp.path() / "fat";
    for (const char* name : {"logo.sys", "logos.sys", "plain.sys"}) fstest::writeHostFile(fat / name, "x");
    // This file lies beside the fat folder, not in it, and so serves as the control for a file
    // system that is not FAT.
    fstest::writeHostFile(temp.path() / "ext/hidden.sys", "x");
    FakeFat entries{fat, {}};
    entries.of(fat / "logo.sys") = kDosHidden | kDosArchive;
    entries.of(fat / "logos.sys") = kDosSystem;
    if (temp.xattrs()) {
        // A value left by another tool means nothing on FAT.
        ASSERT_EQ(::setxattr((fat / "plain.sys").c_str(), kDosAttribName, "0x2", 3, 0), 0);
        ASSERT_EQ(::setxattr((temp.path() / "ext/hidden.sys").c_str(), kDosAttribName, "0x2", 3, 0), 0);
    }
    HostDrive drive(entries.calls());
    // Without parts the place is the fat folder itself, as needed for listing; with one part it is
    // a file in it.
    auto place = [&](std::vector<std::string> parts) { return Place{fat, std::move(parts), "test", "F:\\"}; };

    // plain.sys carries the hidden value as an extended attribute where the host allows it, and
    // still has to count as a normal file.
    EXPECT_EQ(names(matches(drive, place({}), "*.sys", Filter::Normal)), "plain.sys");
    auto hidden = matches(drive, place({}), "*.sys", Filter::Hidden);
    // Sorted because the order in which the host lists a folder is not fixed.
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(names(hidden), "logo.sys,plain.sys") << "a system file is found by no filter";
    auto a = attributes(drive, place({"logo.sys"}));
    ASSERT_TRUE(a.ok());
    EXPECT_TRUE(a->hidden && a->archive && !a->system);

    // Empty attributes must clear both the hidden and the archive bit set above.
    ASSERT_TRUE(drive.setAttributes(place({"logo.sys"}), Attributes{}).ok());
    EXPECT_EQ(entries.of(fat / "logo.sys"), 0u);
    Attributes system;
    system.system = true;
    ASSERT_TRUE(drive.setAttributes(place({"plain.sys"}), system).ok());
    EXPECT_EQ(entries.of(fat / "plain.sys"), kDosSystem);
    // The two earlier changes meet here: logo.sys is now normal, and plain.sys has become a system
    // file and dropped out beside logos.sys.
    EXPECT_EQ(names(matches(drive, place({}), "*.sys", Filter::Hidden)), "logo.sys");

    if (temp.xattrs()) {
        auto ext = attributes(drive, Place{temp.path() / "ext", {"hidden.sys"}, "test", "E:\\hidden.sys"});
        EXPECT_TRUE(ext.ok() && ext->hidden) << "user.DOSATTRIB stays for other file systems";
    }
}

// Where this machine can mount vfat (root, a kernel with vfat, loop devices).
TEST(FatFolder, ARealVfatMount) {
    if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat is needed to make a FAT volume";
    fstest::TempFolder temp;
    const stdfs::path image = temp.path() / "fat.img", mountPoint = temp.path() / "mnt";
    fstest::FatImage fat(image, fstest::FatImage::Layout::Bare);
    fat.put("/logo.sys", "screen", "+h");
    stdfs::create_directories(mountPoint);
    const std::string command = "mount -t vfat -o loop " + fstest::shellQuoted(image.string()) + " " +
                                fstest::shellQuoted(mountPoint.string()) + " 2>&1 || true";
    // The command ends in success either way, so its output decides: any text is a refusal, and
    // none means that the volume is mounted.
    const std::string refused = fstest::output(command);
    if (!refused.empty())
        GTEST_SKIP() << "this machine cannot mount vfat (" << refused << "); the seam test above covers it";
    // Declared after temp, so it unmounts before the temporary folder is removed, also when an
    // ASSERT leaves the test early. After the unmount at the end, the second call merely fails.
    struct Unmount {
        stdfs::path at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{mountPoint};

    FileSystem fs(MountTable{{{"C:\\", mountPoint}}, "C:\\WINDOWS"});
    EXPECT_EQ(fs.find("C:\\logo.sys", Filter::Normal), "") << "mattrib's hidden bit is seen";
    EXPECT_EQ(fs.find("C:\\LOGO.SYS", Filter::Hidden), "logo.sys") << "the stored spelling is returned";
    ASSERT_TRUE(fs.setNormal("C:\\logo.sys").ok());
    Attributes system;
    system.system = true;
    ASSERT_TRUE(fs.makeFolder("C:\\WINDOWS").ok());
    ASSERT_TRUE(fs.writeFile("C:\\WINDOWS\\logos.sys", "off").ok());
    ASSERT_TRUE(fs.setAttributes("C:\\WINDOWS\\logos.sys", system).ok());
    ::umount(mountPoint.c_str());
    // mtools reads the image file itself, so the volume has to be unmounted first for the changes
    // to be written out to it.
    EXPECT_EQ(fat.attributes("/logo.sys").find('H'), std::string::npos);
    EXPECT_NE(fat.attributes("/WINDOWS/logos.sys").find('S'), std::string::npos);
}

}  // namespace
}  // namespace vistrel::fs
