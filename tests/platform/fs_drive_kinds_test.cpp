// One table of file-system operations run on a folder drive and on a FAT
// disk image drive, with the same expected outcomes: callers never see which
// kind of drive they work on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/fs/FileSystem.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::FatImage;
namespace stdfs = std::filesystem;

// A drive C: holding the same files, put there without the code under test.
class Disk {
public:
    // Disks are held and deleted through a Disk pointer in the fixture, so the destructor has to
    // be virtual.
    virtual ~Disk() = default;
    // path "/WINDOWS/logow.sys"; attrib "+h", "+s", "+r" or "".
    virtual void put(const std::string& path, const std::string& content, const std::string& attrib = "") = 0;
    // Makes an empty folder, which put() cannot do because it needs a file to go with it.
    virtual void folder(const std::string& path) = 0;
    // The text that stands to the right of "C:\=" in drives.ini: a host folder's path for one
    // kind, the image's own form for the other.
    virtual std::string mount() const = 0;
    // Every name on the drive, to see that no temporary file is left.
    virtual std::string names() const = 0;
};

class FolderDisk : public Disk {
public:
    explicit FolderDisk(stdfs::path root) : root_(std::move(root)) { stdfs::create_directories(root_); }
    // The tests call put() through Disk, so a missing attrib takes the empty default declared
    // there; this override needs no default of its own.
    void put(const std::string& path, const std::string& content, const std::string& attrib) override {
        // The leading slash must go: joining root_ with an absolute path would drop root_ and give
        // a path in the host's real root. "/ro.sys" becomes "ro.sys" below root_.
        const stdfs::path file = root_ / path.substr(1);
        fstest::writeHostFile(file, content);
        if (attrib == "+h" || attrib == "+s") {
            // One bit for each flag, as hexadecimal text: "+h" gives 0x2 and "+s" gives 0x4. The
            // text is stored without a closing NUL, since value.size() does not count it.
            const std::string value = attrib == "+h" ? "0x2" : "0x4";
            ASSERT_EQ(::setxattr(file.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
        }
        // Read-only has no bit in the attribute here: a mode with no write bit for anyone stands
        // for it.
        if (attrib == "+r") ::chmod(file.c_str(), 0444);
    }
    void folder(const std::string& path) override { stdfs::create_directories(root_ / path.substr(1)); }
    std::string mount() const override { return root_.string(); }
    std::string names() const override {
        std::string all;
        // Walks all depths and puts one full host path on each line, so a single text search
        // covers the whole drive.
        for (const auto& entry : stdfs::recursive_directory_iterator(root_)) all += entry.path().string() + "\n";
        return all;
    }

private:
    stdfs::path root_;
};

// Passes each call to a FatImage, whose paths begin with a slash as Disk's do, so nothing has to
// be rewritten on the way.
class ImageDisk : public Disk {
public:
    explicit ImageDisk(const stdfs::path& file) : image_(file, FatImage::Layout::Partitioned) {}
    void put(const std::string& path, const std::string& content, const std::string& attrib) override {
        image_.put(path, content, attrib);
    }
    void folder(const std::string& path) override { image_.folders(path); }
    std::string mount() const override { return image_.mount(); }
    std::string names() const override { return image_.names(); }

private:
    FatImage image_;
};

// The test parameter: each test body runs once for each value and asks for the value only where
// the kinds may differ.
enum class Kind { Folder, Image };

// Builds an empty drive C: of the wanted kind and a host folder for L:. A test first fills the
// disk, then calls fileSystem() to get the code under test.
class DriveKinds : public ::testing::TestWithParam<Kind> {
protected:
    // A skip here returns before disk is set. GoogleTest then leaves out the test body, so no test
    // meets a null disk.
    void SetUp() override {
        // Each kind has its own need: the image wants outside tools, the folder wants extended
        // attributes. A machine that lacks one still runs the other kind.
        if (GetParam() == Kind::Image && !fstest::imageToolsPresent())
            GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        if (GetParam() == Kind::Folder && !temp.xattrs())
            GTEST_SKIP() << "no temporary folder keeps user extended attributes";
        // The folder drive lives in "c", beside "lib" and "config", so that those do not turn up
        // in listings of C:.
        if (GetParam() == Kind::Folder) disk = std::make_unique<FolderDisk>(temp.path() / "c");
        else disk = std::make_unique<ImageDisk>(temp.path() / "win95.img");
        // This folder becomes L:, a plain host folder for both kinds, which lets a copy cross from
        // an image to the host.
        stdfs::create_directories(temp.path() / "lib");
    }

    // Writes the mount table and builds the FileSystem from it the way the program's environment
    // would. It reads disk->mount(), so SetUp must have made the disk.
    FileSystem fileSystem() {
        // The image: form is read from drives.ini, as a user writes it.
        fstest::writeHostFile(temp.path() / "config/vistrel/drives.ini",
                              "[Mounts]\nC:\\=" + disk->mount() + "\nL:\\=" + (temp.path() / "lib").string() + "\n");
        // The first folder is the configuration root, and it must be the one that drives.ini was
        // written below, in "vistrel"; otherwise neither C: nor L: would be mapped.
        return FileSystem::fromEnvironment(Environment{temp.path() / "config", temp.path() / "data", temp.path() / "state"});
    }

    // Declared before disk because members are destroyed in reverse order: the disk object goes
    // first, while its files still exist.
    fstest::TempFolder temp;
    std::unique_ptr<Disk> disk;
};

// Gives the reason alone, without the operation and path that message() puts in front of it, so a
// step can expect a short text such as "it is a folder".
std::string outcome(const Status& status) { return status ? "ok" : status.error().reason; }

// Directory order differs between a host folder and a FAT image, so the names are sorted before
// they are compared. The order is by byte: dots, then capitals, then small letters, as in
// ".,..,Empty,Set,group.txt".
std::string sorted(Listing listing) {
    std::vector<std::string> names;
    // An empty name marks the end of a listing, so a listing with no match gives an empty text
    // here.
    for (std::string n = listing.next(); !n.empty(); n = listing.next()) names.push_back(n);
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ",") + n;
    return all;
}

// Turns attributes into letters in the fixed order d, r, h, s. A plain file gives an empty text
// and a failure gives its reason. The archive bit is left out, so two drives that differ in it
// alone still compare equal.
std::string flags(const Result<Attributes>& a) {
    if (!a) return a.error().reason;
    return std::string(a->folder ? "d" : "") + (a->readOnly ? "r" : "") + (a->hidden ? "h" : "") +
           (a->system ? "s" : "");
}

// The steps share one drive and run in order, each starting from what the earlier ones left.
// Moving or dropping a step changes the outcomes after it: Copy.sys, for instance, is made by one
// step, examined by the next and removed by a later one.
TEST_P(DriveKinds, EveryOperationGivesTheSameOutcome) {
    // Hidden, so the root listing further down must leave it out and give "Group,WINDOWS,ro.sys".
    disk->put("/logo.sys", "boot screen", "+h");
    // Stored in capitals while the steps ask in small letters, so any answer that echoes the
    // request instead of the stored name shows up.
    disk->put("/WINDOWS/LOGOW.SYS", "wait screen");
    disk->put("/WINDOWS/logos.sys", "off screen", "+s");
    disk->put("/ro.sys", "read-only", "+r");
    disk->put("/Group/group.txt", "");
    // The two files in Set have different contents, so a copy that took the wrong source would be
    // seen.
    disk->put("/Group/Set/logo.sys", "set screen");
    disk->put("/Group/Set/logow.sys", "set wait");
    // Stays empty through all steps: it is listed, then refused as a copy target, as a file to
    // remove and as a folder to rename over another.
    disk->folder("/Group/Empty");
    FileSystem fs = fileSystem();
    // Stops the test at once if a drive is not usable, since every step would then fail for the
    // same reason.
    ASSERT_TRUE(fs.checkDrives());

    // The action is stored as a function so that building the table touches no file; the work is
    // done when run() is called in the loop below.
    struct Step {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    // The lambdas hold fs by reference, so it must be declared before the table and live until the
    // loop ends.
    const std::vector<Step> steps = {
        {"a hidden file is not found without the hidden filter", [&] { return fs.find("C:\\logo.sys", Filter::Normal); }, ""},
        {"a hidden file is found with it, as stored", [&] { return fs.find("C:\\LOGO.SYS", Filter::Hidden); }, "logo.sys"},
        {"a system file is found by no filter", [&] { return fs.find("C:\\WINDOWS\\logos.sys", Filter::Hidden); }, ""},
        {"a name in other letters returns the stored spelling",
         [&] { return fs.find("c:\\windows\\logow.sys", Filter::Normal); }, "LOGOW.SYS"},
        {"a pattern lists plain and hidden files", [&] { return sorted(fs.list("C:\\WINDOWS\\*.SYS", Filter::Hidden)); },
         "LOGOW.SYS"},
        {"folders with dot entries below the root", [&] { return sorted(fs.list("C:\\Group\\*", Filter::Folders)); },
         ".,..,Empty,Set,group.txt"},
        {"no dot entries in a drive root", [&] { return sorted(fs.list("C:\\*.*", Filter::Folders)); }, "Group,WINDOWS,ro.sys"},
        {"attributes of a read-only file", [&] { return flags(fs.attributes("C:\\RO.SYS")); }, "r"},
        {"attributes of a folder", [&] { return flags(fs.attributes("C:\\group")); }, "d"},
        {"attributes of a missing file", [&] { return flags(fs.attributes("C:\\none.sys")); }, "No such file or directory"},
        {"sub-folders and the marker", [&] {
             // The marker is asked for in capitals but stored as "group.txt"; it must be found all
             // the same, and must not appear among the sub-folders.
             auto sub = fs.listSubFolders("C:\\Group", "GROUP.TXT");
             std::vector<std::string> names = sub->names;
             // The order of sub-folders is not part of the contract, so they are sorted before the
             // first two are joined.
             std::sort(names.begin(), names.end());
             return names[0] + "," + names[1] + (sub->holdsMarker ? ";marker" : "");
         }, "Empty,Set;marker"},
        {"copy over a file in other letters", [&] { return outcome(fs.copy("C:\\Group\\Set\\logo.sys", "C:\\windows\\logow.sys")); }, "ok"},
        {"the copy has the new bytes", [&] { return fs.readFile("C:\\WINDOWS\\LOGOW.SYS").value_or("<failed>"); }, "set screen"},
        {"and keeps the stored name", [&] { return fs.find("C:\\WINDOWS\\logow.sys", Filter::Normal); }, "LOGOW.SYS"},
        {"copy to a new file", [&] { return outcome(fs.copy("C:\\Group\\Set\\logow.sys", "C:\\Group\\Copy.sys")); }, "ok"},
        {"the new file is plain", [&] { return flags(fs.attributes("C:\\Group\\copy.sys")); }, ""},
        {"copy refuses a read-only target", [&] { return outcome(fs.copy("C:\\Group\\Set\\logo.sys", "C:\\ro.sys")); },
         "the file is read-only"},
        {"the read-only file is unchanged", [&] { return fs.readFile("C:\\ro.sys").value_or("<failed>"); }, "read-only"},
        {"copy refuses a folder target", [&] { return outcome(fs.copy("C:\\Group\\Set\\logo.sys", "C:\\Group\\Empty")); },
         "it is a folder"},
        {"copy into a missing folder", [&] { return outcome(fs.copy("C:\\Group\\Set\\logo.sys", "C:\\Nowhere\\x.sys")); },
         "No such file or directory"},
        {"copy from a missing file", [&] { return outcome(fs.copy("C:\\nothing.sys", "C:\\x.sys")); },
         "No such file or directory"},
        {"copy off the drive to a host folder", [&] { return outcome(fs.copy("C:\\logo.sys", "L:\\logo.sys")); }, "ok"},
        {"the host copy has the bytes", [&] { return fs.readFile("L:\\logo.sys").value_or("<failed>"); }, "boot screen"},
        {"set normal shows a hidden file", [&] {
             // The result is kept in a variable first because "+" does not fix which of its
             // operands runs first; the look-up must come after the change. A normal filter now
             // finds what the first step could not.
             const std::string done = outcome(fs.setNormal("C:\\logo.sys"));
             return done + " " + fs.find("C:\\logo.sys", Filter::Normal);
         }, "ok logo.sys"},
        {"set attributes hides it again", [&] {
             // Default attributes plus the one flag: the "h" that comes back shows that read-only
             // and system were not set along with it.
             Attributes hidden;
             hidden.hidden = true;
             const std::string done = outcome(fs.setAttributes("C:\\logo.sys", hidden));
             return done + " " + flags(fs.attributes("C:\\logo.sys"));
         }, "ok h"},
        {"a rewrite keeps a hidden file hidden", [&] {
             // Relies on the step before, which hid the file again. Replacing the content must
             // carry the old attributes over, so three things are checked at once: the status, the
             // flag and the bytes.
             const std::string done = outcome(fs.writeFile("C:\\logo.sys", "rewritten"));
             return done + " " + flags(fs.attributes("C:\\logo.sys")) + " " +
                    fs.readFile("C:\\logo.sys").value_or("<failed>");
         }, "ok h rewritten"},
        {"remove refuses a read-only file", [&] { return outcome(fs.remove("C:\\ro.sys")); }, "the file is read-only"},
        {"remove refuses a folder", [&] { return outcome(fs.remove("C:\\Group\\Empty")); }, "it is a folder"},
        {"remove one file", [&] {
             const std::string done = outcome(fs.remove("C:\\Group\\copy.sys"));
             // A removed file is found as an empty text, so "ok" alone is expected; a file still
             // there would give "okCopy.sys".
             return done + fs.find("C:\\Group\\copy.sys", Filter::Normal);
         }, "ok"},
        {"a folder with files is not removed", [&] { return outcome(fs.removeFolder("C:\\Group\\Set")); }, "Directory not empty"},
        {"remove every file of a folder", [&] { return outcome(fs.removeFiles("C:\\Group\\Set\\*.*")); }, "ok"},
        {"the folder is empty", [&] { return sorted(fs.list("C:\\Group\\Set\\*.*", Filter::Folders)); }, ".,.."},
        {"then it is removed", [&] { return outcome(fs.removeFolder("C:\\Group\\SET")); }, "ok"},
        {"make a folder", [&] { return outcome(fs.makeFolder("C:\\Group\\New Set")); }, "ok"},
        {"which exists", [&] { return fs.find("C:\\Group\\new set", Filter::Folders); }, "New Set"},
        {"not twice", [&] { return std::to_string(int(fs.makeFolder("C:\\Group\\New Set").error().code)); },
         std::to_string(int(ErrorCode::Exists))},
        {"an empty file", [&] {
             const std::string done = outcome(fs.createEmpty("C:\\Group\\New Set\\logo.sys"));
             // The brackets make an empty file visible: "ok[]" is a file of no bytes, while a
             // failed read would give "ok[<failed>]".
             return done + "[" + fs.readFile("C:\\Group\\New Set\\logo.sys").value_or("<failed>") + "]";
         }, "ok[]"},
        {"rename a folder with its files", [&] {
             const std::string done = outcome(fs.rename("C:\\Group\\New Set", "C:\\Group\\Named"));
             // The file inside is empty, so nothing stands before the bracket, and the old name
             // must find nothing, so nothing stands within it. That gives "ok []", with the blank
             // after "ok".
             return done + " " + fs.readFile("C:\\Group\\NAMED\\logo.sys").value_or("<failed>") + "[" +
                    fs.find("C:\\Group\\New Set", Filter::Folders) + "]";
         }, "ok []"},
        {"rename into another folder", [&] { return outcome(fs.rename("C:\\Group\\Named", "C:\\Moved")); }, "ok"},
        {"which is there as named", [&] { return fs.find("C:\\moved", Filter::Folders); }, "Moved"},
        {"rename never replaces, in any letter case", [&] {
             // "MOVED" differs from the stored "Moved" in letter case alone, which must count as
             // taken. Looking up the source afterwards shows that a refused rename leaves it in
             // place.
             return std::to_string(int(fs.rename("C:\\Group\\Empty", "C:\\MOVED").error().code)) + " " +
                    fs.find("C:\\Group\\Empty", Filter::Folders);
         }, std::to_string(int(ErrorCode::Exists)) + " Empty"},
        {"a new file, then flushed", [&] {
             // createFile() makes a new file with its content, and flush() is given the folder
             // that holds it; the bytes must then read back under other letters.
             const std::string done = outcome(fs.createFile("C:\\Moved\\logow.sys", "new screen"));
             return done + " " + outcome(fs.flush("C:\\Moved")) + " " + fs.readFile("C:\\MOVED\\LOGOW.SYS").value_or("<failed>");
         }, "ok ok new screen"},
        {"never over a file", [&] {
             // createFile() must refuse a name that is taken in other letters, and the old "new
             // screen" must survive the attempt.
             return std::to_string(int(fs.createFile("C:\\Moved\\LOGOW.sys", "other").error().code)) + " " +
                    fs.readFile("C:\\Moved\\logow.sys").value_or("<failed>");
         }, std::to_string(int(ErrorCode::Exists)) + " new screen"},
        {"rename of nothing", [&] { return outcome(fs.rename("C:\\Gone", "C:\\Other")); }, "No such file or directory"},
        {"a drive root stays", [&] { return outcome(fs.removeFolder("C:\\")); },
         "a drive root, a mapped folder or the current directory stays"},
    };
    // EXPECT lets the loop go on after a failure, so one run lists all the steps that differ. Read
    // the first one first, since later failures may follow from it.
    for (const Step& step : steps) EXPECT_EQ(step.run(), step.expected) << step.what;
    // The steps above include refused copies and renames as well as good ones, so neither path may
    // leave a working file behind.
    EXPECT_EQ(disk->names().find(".tmp"), std::string::npos) << "a temporary file was left:\n" << disk->names();
}

// Checks that stampedSubFolders() agrees with listSubFolders() on both kinds of drive, and that
// the stamps used to notice changes are present for a host folder and absent for an image.
TEST_P(DriveKinds, StampsOnlyWhereTheHostKeepsThem) {
    disk->put("/Group/group.txt", "");
    disk->folder("/Group/Set");
    FileSystem fs = fileSystem();
    auto plain = fs.listSubFolders("C:\\Group", "group.txt");
    auto stamped = fs.stampedSubFolders("C:\\Group", "group.txt");
    ASSERT_TRUE(plain.ok() && stamped.ok());
    // The names are compared unsorted, so both calls must also give them in the same order.
    EXPECT_EQ(stamped->names, plain->names);
    EXPECT_EQ(stamped->holdsMarker, plain->holdsMarker);
    // The FAT entries of an image keep times too coarse to tell a change by.
    const bool host = GetParam() == Kind::Folder;
    // No stamps is a normal answer and not an error: the call succeeded above for the image too.
    EXPECT_EQ(stamped->seen.has_value(), host);
    // Nothing has changed since the stamps were taken, so the host folder reports true. The image
    // gave none, and the empty list passed in its place must give false, which makes a caller read
    // the folder again.
    EXPECT_EQ(fs.stampsUnchanged("C:\\Group", stamped->seen.value_or(std::vector<SeenEntry>{})), host);
}

// The lambda names the runs "Folder" and "Image", so a failure tells the kind instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(FolderAndImage, DriveKinds, ::testing::Values(Kind::Folder, Kind::Image),
                         [](const auto& info) { return info.param == Kind::Folder ? "Folder" : "Image"; });

}  // namespace
}  // namespace vistrel::fs
