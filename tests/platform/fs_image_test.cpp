// Disk images as drives: which kinds are taken and which are refused (with a
// message naming the file and what it is), partitions by number, and no
// change while another program has the image in use.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/fs/FileSystem.h"
#include "platform/fs/image/ImageDrive.h"
#include "platform/fs/image/ImageLock.h"
#include "platform/process/Owner.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::FatImage;
using fstest::shellQuoted;
namespace stdfs = std::filesystem;

// These tests build real FAT images with mkfs.fat, sfdisk and mtools, mount them as C:, and check
// both what the drive code answers and what is then stored on the image. Each test makes its image
// in a fresh temporary folder, which is also mounted as L:, so a file written on the host can
// serve as the source of a copy. FatImage reads the image back without going through the drive
// under test. Most tests go through FileSystem; those that need time limits or must see the
// read-ahead finish use ImageDrive directly.
class ImageTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies can use the tools
    // without checking for them again.
    void SetUp() override {
        if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    }
    FileSystem mountC(const std::string& value) {
        return FileSystem(MountTable{{{"C:\\", value}}, "C:\\WINDOWS"});
    }
    // Partition 0 leaves the choice to the drive: the first partition holding FAT, or the whole
    // image when it has no partition table. A number above 0 asks for that partition and no other.
    FileSystem mountImage(const stdfs::path& file, int partition = 0) {
        Mount c{"C:\\", file, true, partition};
        return FileSystem(MountTable{{c, Mount{"L:\\", temp.path()}}, "C:\\WINDOWS"});
    }
    stdfs::path file(const std::string& name) const { return temp.path() / name; }

    fstest::TempFolder temp;
};

// Writes a file that has the first bytes of some format and zeros after them. The replace
// overwrites exactly as many bytes as head holds, so the file keeps the given size as long as head
// fits in it.
void writeBytes(const stdfs::path& file, const std::string& head, std::size_t size = 64 * 1024) {
    std::string bytes(size, '\0');
    bytes.replace(0, head.size(), head);
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST_F(ImageTest, KindsOfImage) {
    FatImage partitioned(file("disk.img"), FatImage::Layout::Partitioned);
    partitioned.put("/logo.sys", "partitioned");
    FatImage bare(file("bare.img"), FatImage::Layout::Bare);
    bare.put("/logo.sys", "bare");
    FatImage vhd(file("fixed.vhd"), FatImage::Layout::Partitioned);
    vhd.put("/logo.sys", "fixed vhd");
    vhd.appendVhdFooter(2);

    FatImage dynamic(file("dynamic.vhd"), FatImage::Layout::Bare);
    dynamic.appendVhdFooter(3);
    writeBytes(file("disk.qcow2"), "QFI\xfb");
    writeBytes(file("disk.vmdk"), "KDMV");
    // The four bytes appended below must land at offset 0x40, so the text before them is padded to
    // exactly 64 characters. Replacing four of them by another four keeps that length.
    std::string vdi(0x40, ' ');
    vdi.replace(0, 4, "<<< ");
    vdi += "\x7f\x10\xda\xbe";
    writeBytes(file("disk.vdi"), vdi);
    writeBytes(file("zeros.img"), "");
    // The image is made with a FAT partition and then given a new table that marks its partition
    // as type 83. mkfs.fat's file system would still be there, so its start has to be wiped as
    // well.
    FatImage otherSystem(file("linux.img"), FatImage::Layout::Partitioned);
    FatImage::run("printf 'label: dos\\nstart=2048, type=83\\n' | sfdisk -q " + shellQuoted(file("linux.img").string()));
    // Sector 2048 of 512 bytes begins at byte 1048576, which is 1024 * 1024, so the zeros cover
    // the first 4096 bytes of the partition. Opening for input as well as output keeps the rest of
    // the file; output alone would truncate it.
    std::ofstream(file("linux.img"), std::ios::binary | std::ios::in | std::ios::out).seekp(1024 * 1024)
        << std::string(4096, '\0');

    // One field is enough for both outcomes. An image wrongly taken has its file's bytes compared
    // with a refusal, and one wrongly refused has its reason compared with the file's bytes, so
    // either mistake fails the test.
    struct Case {
        std::string name;
        std::string expected;  // the bytes of C:\logo.sys, or the refusal's reason
    } cases[] = {
        {"disk.img", "partitioned"},
        {"bare.img", "bare"},
        {"fixed.vhd", "fixed vhd"},
        {"dynamic.vhd", "it is a dynamic VHD"},
        // Formats of QEMU's own: these are none QEMU can open.
        {"disk.qcow2", "it is a qcow2 image; "},
        {"disk.vmdk", "it is a VMware (VMDK) image; "},
        {"disk.vdi", "it is a VirtualBox (VDI) image; "},
        {"zeros.img", "it holds neither a partition table nor a FAT file system"},
        {"linux.img", "none of its partitions holds a FAT file system"},
    };
    for (const Case& c : cases) {
        FileSystem fs = mountImage(file(c.name));
        Status usable = fs.checkDrives();
        // The read is made even when the check has failed, since the operation itself has to be
        // refused too, with the same message as checkDrives gives.
        auto read = fs.readFile("C:\\LOGO.SYS");
        if (usable) {
            EXPECT_EQ(read.value_or("<failed>"), c.expected) << c.name;
            continue;
        }
        EXPECT_EQ(usable.error().path, file(c.name).string()) << c.name;
        // Just the start of the reason is compared, as long as the expected text. What follows "it
        // is a qcow2 image; " is therefore left open.
        EXPECT_EQ(usable.error().reason.substr(0, c.expected.size()), c.expected) << c.name;
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().message(), usable.error().message()) << "every operation says why: " << c.name;
    }
}

// Partition 1 holds no FAT, so the tests can tell "the first partition" from "the first one with
// FAT". The mount values go through drives.ini, which also tests how a number after "#" is split
// from the file name.
TEST_F(ImageTest, ThePartitionIsChosenByNumberAndReadFromDrivesIni) {
    const std::string f = shellQuoted(file("two.img").string());
    FatImage::run("truncate -s 24M " + f);
    // Partition 1 takes sectors 2048 to 10239 (2048 + 8192 = 10240), so partition 2 begins right
    // behind it.
    FatImage::run("printf 'label: dos\\nstart=2048, size=8192, type=83\\nstart=10240, type=6\\n' | sfdisk -q " + f);
    // mkfs.fat takes the offset in sectors but the size in blocks of 1024 bytes. The volume begins
    // at 5 MiB (10240 * 512) and is 14 MiB long, so it ends at 19 MiB, inside the 24 MiB file.
    FatImage::run("mkfs.fat -F 16 --offset 10240 " + f + " 14336 >/dev/null");
    // mtools takes the place of a file system inside an image as a byte offset after "@@", here
    // 10240 * 512 = 5242880.
    FatImage::run("printf 'second' > " + shellQuoted(file("second.txt").string()) + " && MTOOLS_SKIP_CHECK=1 mcopy -i " +
                  shellQuoted(file("two.img").string() + "@@" + std::to_string(10240 * 512)) + " " +
                  shellQuoted(file("second.txt").string()) + " ::/logo.sys");

    // With no number, partition 1 is passed over for want of a FAT file system and partition 2 is
    // taken, so both values must read the same file.
    for (const char* suffix : {"", "#2"}) {
        fstest::writeHostFile(temp.path() / "config/vistrel/drives.ini",
                              "[Mounts]\nC:\\=image:" + file("two.img").string() + suffix + "\n");
        FileSystem fs = FileSystem::fromEnvironment(Environment{temp.path() / "config", temp.path() / "data", temp.path() / "state"});
        EXPECT_EQ(fs.readFile("C:\\logo.sys").value_or("<failed>"), "second") << "the first FAT partition" << suffix;
    }
    // A partition asked for by number is not passed over: the drive is refused, even though
    // partition 2 would do.
    EXPECT_EQ(mountImage(file("two.img"), 1).checkDrives().error().reason,
              "its partition 1 (type 0x83) holds no FAT file system");
    EXPECT_EQ(mountImage(file("two.img"), 3).checkDrives().error().reason, "its partition table has no partition 3");

    // Partition 2 holding the logical drives; and a file whose own name ends in "#3", named with a "#" after it.
    const std::string logical = shellQuoted(file("disk#3").string());
    FatImage::run("truncate -s 24M " + logical);
    FatImage::run("printf 'label: dos\\nstart=2048, size=8192, type=83\\nstart=10240, type=5\\nstart=12288, type=6\\n' | "
                  "sfdisk -q " + logical);
    FatImage::run("mkfs.fat -F 16 --offset 12288 " + logical + " 12288 >/dev/null");
    FatImage::run("MTOOLS_SKIP_CHECK=1 mcopy -i " + shellQuoted(file("disk#3").string() + "@@" + std::to_string(12288 * 512)) +
                  " " + shellQuoted(file("second.txt").string()) + " ::/logo.sys");
    // An extended partition is a container with no file system of its own, so the reason points to
    // the numbers that can be used instead.
    EXPECT_EQ(mountImage(file("disk#3"), 2).checkDrives().error().reason,
              "its partition 2 is the extended partition, which holds logical drives: they are numbered 5 and up");
    // The last "#" ends the file name. "disk#3#" is the file disk#3 with no number, "disk#3#5" is
    // partition 5 of disk#3, and "disk#3##5" is partition 5 of a file named "disk#3#". Without the
    // trailing "#", the "#3" of the name itself would read as a partition number.
    for (const char* suffix : {"#", "#5", "##5"}) {
        const std::string value = "image:" + file("disk#3").string() + suffix;
        fstest::writeHostFile(temp.path() / "config/vistrel/drives.ini", "[Mounts]\nC:\\=" + value + "\n");
        FileSystem fs = FileSystem::fromEnvironment(Environment{temp.path() / "config", temp.path() / "data", temp.path() / "state"});
        if (std::string(suffix) == "##5") {
            // "disk#3#" with partition 5: no such file.
            EXPECT_EQ(fs.checkDrives().error().code, ErrorCode::NotFound) << value;
            continue;
        }
        EXPECT_EQ(fs.readFile("C:\\logo.sys").value_or("<failed>"), "second") << value;
    }
}

// An image in use by another program: nothing is written, and the message
// says which image and who holds it. Reading stays allowed.
TEST_F(ImageTest, AnImageInUseIsNotChanged) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/logo.sys", "old");
    fstest::writeHostFile(temp.path() / "new.sys", "new");
    // This drive is mounted before anyone else holds the image and is used until the end of the
    // test, so each change has to look afresh at who is using it.
    FileSystem fs = mountImage(image.file());
    const std::string before = image.names();

    // Tries each kind of change while the image is held and checks that none reaches it. An ASSERT
    // that fails in here leaves just this lambda, so the caller still goes on to close its
    // descriptor or end its child.
    auto expectRefused = [&](const std::string& holder) {
        Status copied = fs.copy("L:\\new.sys", "C:\\logo.sys");
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().message(), "copy C:\\logo.sys: the disk image " + image.file().string() +
                                                " is in use: " + holder + "; nothing was written");
        EXPECT_FALSE(fs.makeFolder("C:\\New").ok());
        // Two steps count as one change here: the second runs if the first succeeded, and it is
        // enough that one of them is refused.
        EXPECT_FALSE(fs.setNormal("C:\\logo.sys").ok() && fs.setAttributes("C:\\logo.sys", Attributes{false, true}).ok());
        EXPECT_FALSE(fs.remove("C:\\logo.sys").ok());
        EXPECT_EQ(fs.readFile("C:\\logo.sys").value_or("<failed>"), "old") << "reading stays allowed";
        EXPECT_EQ(image.read("/logo.sys"), "old");
        // The list of names is the same as before the hold, so a refused change has left no new
        // folder and no temporary copy either.
        EXPECT_EQ(image.names(), before);
        // A run of changes is refused when it takes its hold, for the same reason.
        FileSystem run = mountImage(image.file());
        const Status held = run.holdForChanges("C:\\logo.sys");
        ASSERT_FALSE(held.ok());
        EXPECT_EQ(held.error().reason, holder);
        run.releaseHolds();
    };

    {
        // QEMU takes open-file-description locks on bytes of its images.
        const int fd = ::open(image.file().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The braces set every field to zero. The kernel requires l_pid to be 0 for an
        // open-file-description lock and refuses the call otherwise.
        struct flock lock {};
        // A shared lock on a single byte is enough: the image counts as in use without anyone
        // holding a write lock on it.
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 100;
        lock.l_len = 1;
        // Such a lock belongs to the open file, not to the process. That is why this test can hold
        // it itself and still be refused: an ordinary fcntl lock does not conflict with others of
        // the same process. It lasts until the descriptor is closed.
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        expectRefused("another program has locked it (a virtual machine running on it?)");
        ::close(fd);
    }
    {
        // A program with the image open for writing and no lock at all, whose
        // name is longer than the 15 characters the kernel keeps as its name.
        const stdfs::path program = file("virtual-machine-monitor");
        stdfs::copy_file("/bin/sleep", program);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The descriptor is opened without O_CLOEXEC so that it stays open across execl and
            // the long-named program is the one that holds the image. If anything fails the child
            // leaves through _exit, which does not run the exit handlers it shares with the test
            // program.
            const int fd = ::open(image.file().c_str(), O_RDWR);
            if (fd < 0) ::_exit(1);
            ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
            ::_exit(1);
        }
        // Wait until the child runs that program with the image open.
        for (int i = 0; i < 500; ++i) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "virtual-machine") break;
            ::usleep(10000);
        }
        // The message has to give the full name, so the shortened one in comm is not enough to
        // make it.
        expectRefused("it is open for writing in virtual-machine-monitor (process " + std::to_string(child) + ")");
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    // The child has been waited for, so its descriptor is closed. The same mount that was refused
    // twice must now succeed, which shows that a refusal is not remembered.
    EXPECT_TRUE(fs.copy("L:\\new.sys", "C:\\logo.sys").ok()) << "once it is free again";
    EXPECT_EQ(image.read("/logo.sys"), "new");
}

// A listing read ahead is taken only while the image is as it was when the
// listing started; what another program changed meanwhile is seen.
TEST_F(ImageTest, AListingReadAheadIsTakenOnlyWhileTheImageIsUnchanged) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/logo.sys", "old");
    image.folders("/WINDOWS");
    {
        FileSystem fs = mountImage(image.file());
        // The read may come before or after the listing is complete; it must give the same bytes
        // either way.
        fs.readAhead("C:\\");
        EXPECT_EQ(fs.readFile("C:\\LOGO.SYS").value_or("<failed>"), "old");
    }
    // The listing is over before the image changes: it is not taken.
    ImageDrive drive(image.file(), 0);
    drive.readAhead(false);
    // Polls for at most 1000 times 5 ms, about 5 seconds; the assertion after it tells a finished
    // listing from a wait that ran out.
    for (int i = 0; i < 1000 && !drive.readAheadOver(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(drive.readAheadOver());
    // This file is new since the listing, so a drive that still relied on the listing would report
    // it as missing.
    image.put("/WINDOWS/logow.sys", "new");
    // The last two values are for messages: the operation, and the path as the user knows it. The
    // lookup uses the folder and name parts, whose case need not match the stored "logow.sys".
    const Place logow{"/", {"WINDOWS", "LOGOW.SYS"}, "read", "C:\\WINDOWS\\LOGOW.SYS"};
    auto read = drive.read(logow);
    EXPECT_EQ(read && read->inMemory ? read->bytes : "<failed>", "new");
}

// Several copies onto an image are made together, each with its own outcome:
// one that fails stops the rest when asked to, and leaves them alone then.
TEST_F(ImageTest, CopiesMadeTogetherKeepTheirOwnOutcomes) {
    // When a batch stops early, expected holds fewer entries than there are copies. In the
    // stopping case the first copy says why it was not made, the second gives its own error, and
    // the third has no outcome at all.
    struct Case {
        const char* name;
        const char* middleTarget;  // the second copy's target; "Set [1]" puts it in a folder mtools reads as a pattern
        bool readOnlyMiddle;
        bool stop;
        std::vector<std::string> expected;  // what each copy gave: "ok" or the error's message
        std::vector<std::string> onImage;   // then /logo.sys, the middle target, /WINDOWS/logos.sys
    };
    const std::string readOnly = "copy C:\\WINDOWS\\logow.sys: the file is read-only";
    const std::vector<Case> cases = {
        {"all made", "C:\\WINDOWS\\logow.sys", false, true, {"ok", "ok", "ok"}, {"new0", "new1", "new2"}},
        {"a read-only one, going on", "C:\\WINDOWS\\logow.sys", true, false, {"ok", readOnly, "ok"},
         {"new0", "old1", "new2"}},
        {"a read-only one, stopping: known before any copy, so none is made", "C:\\WINDOWS\\logow.sys", true, true,
         {"copy C:\\LOGO.SYS: not copied, since " + readOnly, readOnly}, {"old0", "old1", "old2"}},
        {"a folder named like a pattern", "C:\\Set [1]\\logow.sys", false, true, {"ok", "ok", "ok"},
         {"new0", "new1", "new2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
        // The target is a DOS path, while FatImage takes paths with slashes, so the middle file is
        // named once in each form.
        const std::string middle = std::string(c.middleTarget).find("Set [1]") != std::string::npos
                                       ? "/Set [1]/logow.sys"
                                       : "/WINDOWS/logow.sys";
        image.put("/logo.sys", "old0");
        image.put(middle, "old1", c.readOnlyMiddle ? "+r" : "");
        image.put("/WINDOWS/logos.sys", "old2");
        // Each source has contents of its own, so a copy that went to the wrong target shows up in
        // what is read back.
        for (int i = 0; i < 3; ++i) fstest::writeHostFile(file("new" + std::to_string(i)), "new" + std::to_string(i));
        FileSystem fs = mountImage(image.file());

        const std::vector<Status> outcomes = fs.copyAll(
            {{"L:\\new0", "C:\\LOGO.SYS"}, {"L:\\new1", c.middleTarget}, {"L:\\new2", "C:\\WINDOWS\\logos.sys"}},
            c.stop);
        std::vector<std::string> got;
        for (const Status& s : outcomes) got.push_back(s ? "ok" : s.error().message());
        EXPECT_EQ(got, c.expected);
        const std::vector<std::string> now{image.read("/logo.sys"), image.read(middle), image.read("/WINDOWS/logos.sys")};
        EXPECT_EQ(now, c.onImage);
        // Neither a finished batch nor a refused one may leave a temporary copy on the image.
        EXPECT_EQ(image.names().find(".tmp"), std::string::npos) << image.names();
        // The next case builds its image under the same name, so this one is removed first.
        stdfs::remove(image.file());
    }
}

// Files read together, for a change held on the image, read as each on its
// own would, whether they were named before the hold (and read beside its
// listing) or not: a Windows folder stored in any case, a file larger than
// any screen, one too large to be read whole, a name twice in two folders,
// and a change between that leaves what was read unused.
TEST_F(ImageTest, FilesReadTogetherReadAsEachOnItsOwn) {
    // The files put below come to a little over 69 MiB, so the image must be larger than the
    // default, whose disk is 16 MiB.
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned, 90);
    image.folders("/Windows");  // a long name, stored as written
    image.put("/MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WINDOWS\r\n", "+h +s +r");
    image.put("/LOGO.SYS", "start-up");
    const std::string big(std::size_t(5) << 20, 'b');
    image.put("/BIG.SYS", big);
    image.put("/Windows/LOGOW.SYS", "waiting");
    image.put("/Windows/LOGO.SYS", "a second of that name");
    // One byte over 64 MiB, which is just past the limit for reading a file whole. It must be
    // refused by itself without spoiling the reads made together with it.
    image.put("/Windows/LOGOS.SYS", std::string(std::size_t(64 << 20) + 1, 'x'));
    const std::vector<std::string> paths{"C:\\MSDOS.SYS",         "C:\\LOGO.SYS", "C:\\BIG.SYS", "C:\\WINDOWS\\LOGOW.SYS",
                                         "C:\\WINDOWS\\LOGO.SYS", "C:\\WINDOWS\\LOGOS.SYS"};
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "named before the hold" : "named after it");
        FileSystem fs = mountImage(image.file());
        // Naming the files first lets them be read while the hold takes its listing; in the other
        // pass readTogether has to fetch them under the hold.
        if (beside) fs.readWithHold(paths);
        ASSERT_TRUE(fs.holdForChanges("C:\\WINDOWS\\logow.sys"));
        fs.readTogether(paths);
        std::vector<std::string> got;
        for (const std::string& path : paths) {
            auto read = fs.readFile(path);
            // A large file is named by its size, and compared whole below.
            got.push_back(!read ? read.error().reason : read->size() == big.size() ? "5 MB" : *read);
            if (read && read->size() == big.size()) {
                EXPECT_TRUE(*read == big);
            }
        }
        EXPECT_EQ(got, (std::vector<std::string>{"[Paths]\r\nWinDir=C:\\WINDOWS\r\n", "start-up", "5 MB", "waiting",
                                                 "a second of that name", tooLargeToRead()}));
        // The files are fetched again right before one of them is written, so an old copy of
        // LOGOW.SYS is at hand. The read after the write must not be answered from it.
        fs.readTogether(paths);
        ASSERT_TRUE(fs.writeFile("C:\\WINDOWS\\logow.sys", "changed"));
        EXPECT_EQ(fs.readFile("C:\\WINDOWS\\LOGOW.SYS").value_or("<failed>"), "changed");
        EXPECT_EQ(fs.readFile("C:\\LOGO.SYS").value_or("<failed>"), "start-up");
        // Puts back the contents the second pass expects, since both passes use the same image.
        ASSERT_TRUE(fs.writeFile("C:\\WINDOWS\\logow.sys", "waiting"));
        fs.releaseHolds();
    }
}

// Taken as a pattern, "a[b]" matches the name "ab", so a path handed to mtools unescaped would
// read or delete the wrong file. The folder name has brackets too, so each part of the path is put
// to the test.
TEST_F(ImageTest, NamesThatMtoolsWouldReadAsPatterns) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/Set [1]/ab", "ab");
    image.put("/Set [1]/ac", "ac");
    image.put("/Set [1]/a[b]", "pattern-like");
    FileSystem fs = mountImage(image.file());
    EXPECT_EQ(fs.readFile("C:\\Set [1]\\a[b]").value_or("<failed>"), "pattern-like");
    ASSERT_TRUE(fs.remove("C:\\Set [1]\\a[b]").ok());
    EXPECT_EQ(image.read("/Set [1]/ab"), "ab") << "a name with brackets removes that file only";
    EXPECT_EQ(image.read("/Set [1]/ac"), "ac");
}

TEST_F(ImageTest, AFolderOnAnImageIsNoWorkingDirectory) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.folders("/WINDOWS");
    fstest::CwdGuard guard;
    FileSystem fs = mountImage(image.file());
    Status entered = fs.setCurrentDirectory("C:\\WINDOWS");
    ASSERT_FALSE(entered.ok());
    EXPECT_EQ(entered.error().reason,
              "a folder inside the disk image " + image.file().string() + " cannot be the current directory");
    // The folder exists on the image, but there is no host path that leads to it, and the error
    // code says so.
    EXPECT_EQ(fs.hostPath("C:\\WINDOWS").error().code, ErrorCode::NotMapped);
}

}  // namespace
}  // namespace vistrel::fs

namespace vistrel::fs {
namespace {

using fstest::FatImage;
namespace stdfs = std::filesystem;

// The fixture for what happens to the volume itself: damage, leftovers of ended processes, tools
// that hang, and programs that wait for each other. Many of its tests run fsck.fat on the image
// afterwards, where an empty answer means that nothing was found wrong.
class ImageCare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fstest::imageToolsPresent())
            GTEST_SKIP() << "mkfs.fat, sfdisk, mtools and fsck.fat are needed to make and check a disk image";
        fstest::writeHostFile(temp.path() / "new.sys", "new screen");
    }
    FileSystem mountImage(const stdfs::path& file) {
        return FileSystem(MountTable{{Mount{"C:\\", file, true, 0}, Mount{"L:\\", temp.path()}}, "C:\\WINDOWS"});
    }
    stdfs::path file(const std::string& name) const { return temp.path() / name; }
    // Turns an outcome into text, so that a failed comparison shows the error's message and not
    // just true or false.
    static std::string messageOf(const Status& s) { return s ? "ok" : s.error().message(); }

    fstest::TempFolder temp;
};

// Listing an empty root must succeed with no entries rather than fail. A volume label is itself
// stored as an entry of the root folder, so it must be left out of the list.
TEST_F(ImageCare, AnEmptyVolumeOrOneOfFoldersOrOfALabelIsAnOrdinaryDrive) {
    const struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*make)(FatImage&);
        std::vector<std::string> root;
    } cases[] = {
        {"a fresh volume", [](FatImage&) {}, {}},
        {"folders only", [](FatImage& i) { i.folders("/WINDOWS/SYSTEM"); }, {"WINDOWS"}},
        {"a label only", [](FatImage& i) { i.label("WIN95"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatImage image(file(std::string(c.name) + ".img"), FatImage::Layout::Bare);
        c.make(image);
        FileSystem fs = mountImage(image.file());
        auto listed = fs.listFolder("C:\\", Filter::Folders);
        ASSERT_TRUE(listed.ok()) << listed.error().message();
        std::vector<std::string> names;
        for (const FolderEntry& e : listed.value()) names.push_back(e.name);
        EXPECT_EQ(names, c.root);
        // Two of the three volumes have no WINDOWS folder yet; making it there tests a first
        // change on an empty root.
        if (!fs.exists("C:\\WINDOWS", Filter::Folders)) {
            EXPECT_EQ(messageOf(fs.makeFolder("C:\\WINDOWS")), "ok");
        }
        EXPECT_EQ(messageOf(fs.copy("L:\\new.sys", "C:\\WINDOWS\\logow.sys")), "ok");
        EXPECT_EQ(image.read("/WINDOWS/logow.sys"), "new screen");
        EXPECT_EQ(image.fsck(), "");
    }
}

// mtools prints a name as it is stored. A name holding a line break must not
// pass for entries of its own: here one that reads as a folder named LOGO.SYS.
TEST_F(ImageCare, ANameHoldingALineBreakMakesNoEntryOfItsOwn) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/LOGO.SYS", "old screen");
    // A long name is stored in pieces of 13 characters. These 26 take two pieces, and so do the 15
    // of the new name, so the renamed entry needs no more room than the old one.
    image.put("/" + std::string(26, 'q'), "x");
    // Printed as stored, the name breaks into "x" and "D ::/LOGO.SYS", and the second part looks
    // like a listing entry of its own.
    image.rename("/" + std::string(26, 'q'), u"x\nD ::/LOGO.SYS");
    FileSystem fs = mountImage(image.file());

    EXPECT_FALSE(fs.exists("C:\\LOGO.SYS", Filter::Folders) && fs.attributes("C:\\LOGO.SYS").value_or({}).folder);
    // LOGO.SYS really is a file and could be replaced, but with a listing that cannot be relied on
    // the change is refused and the old contents stay.
    const Status copied = fs.copy("L:\\new.sys", "C:\\LOGO.SYS");
    ASSERT_FALSE(copied.ok());
    EXPECT_NE(copied.error().reason.find("(a name on it may hold a line break)"), std::string::npos)
        << copied.error().message();
    EXPECT_EQ(image.read("/LOGO.SYS"), "old screen");
}

TEST_F(ImageCare, AnImageShorterThanItsTableOrBootSectorSaysIsRefused) {
    FatImage partitioned(file("cut.img"), FatImage::Layout::Partitioned);
    FatImage bare(file("cutbare.img"), FatImage::Layout::Bare);
    FatImage tail(file("cuttail.img"), FatImage::Layout::Partitioned);
    // 200 KiB is 204800 bytes, the figure in the messages. The third image keeps 8 of its 16 MiB,
    // so a file that is merely missing its end is refused too.
    stdfs::resize_file(partitioned.file(), 200 * 1024);
    stdfs::resize_file(bare.file(), 200 * 1024);
    stdfs::resize_file(tail.file(), 8 * 1024 * 1024);
    const struct {
        const FatImage& image;
        std::string reason;
    } cases[] = {
        {partitioned, "it is shorter than its partition table says: it holds 204800 bytes of disk, which needs "
                      "16777216 bytes (was it copied only in part?)"},
        {bare, "it is shorter than its boot sector says: it holds 204800 bytes of disk, which needs 16777216 bytes "
               "(was it copied only in part?)"},
        {tail, "it is shorter than its partition table says: it holds 8388608 bytes of disk, which needs 16777216 "
               "bytes (was it copied only in part?)"},
    };
    for (const auto& c : cases) {
        FileSystem fs = mountImage(c.image.file());
        const Status usable = fs.checkDrives();
        ASSERT_FALSE(usable.ok()) << c.image.file();
        EXPECT_EQ(usable.error().message(), "use disk image " + c.image.file().string() + ": " + c.reason);
        // The refusal covers changes as well as the check: a write to a volume whose end is
        // missing must not be tried.
        EXPECT_FALSE(fs.copy("L:\\new.sys", "C:\\logo.sys").ok());
    }
    EXPECT_EQ(stdfs::file_size(partitioned.file()), 200u * 1024) << "nothing was written to it";
}

// What mtype reads is as long as the file's folder entry says, or the read fails.
TEST_F(ImageCare, AFileWhoseClustersAreMissingIsNotReadShort) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    // The file spans several clusters, so ending its chain after the first leaves far fewer bytes
    // to read than the 129078 its entry states.
    image.put("/LOGO.SYS", std::string(129078, 's'));
    image.setFatEntry(image.clusters("/LOGO.SYS").front(), 0xFFFF);  // the chain ends after its first cluster
    FileSystem fs = mountImage(image.file());
    auto read = fs.readFile("C:\\LOGO.SYS");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().reason.find("where its folder entry says 129078"), std::string::npos) << read.error().message();
    // The same check must guard copies to the host, and a failed one may not leave a shortened
    // file under the target's name.
    EXPECT_FALSE(fs.copy("C:\\LOGO.SYS", "L:\\Originals.sys").ok());
    EXPECT_FALSE(stdfs::exists(file("Originals.sys")));
}

// A run killed while it copied leaves its temporary copy with a cluster chain
// that need not match its size; the next change checks and repairs the
// volume first, so that clearing the copy cannot free what is not its own.
TEST_F(ImageCare, WhatACopyCutShortLeftIsRepairedBeforeItIsCleared) {
    // Three ways a chain can be torn. Free marks all its clusters as unused, although the entry
    // still names them. Short frees the first one, so the others belong to no file.
    // IntoAnotherFile makes the first one lead on into the clusters of LOGO.SYS.
    enum class Tear { Free, Short, IntoAnotherFile };
    // The name carries the size of the copy, 204800, and the tag of the process that made it.
    // Linux gives out no process number above 4194304, so 999999999 cannot be running.
    const std::string left = "/WINDOWS/LOGOW.SYS.vistrel-204800-999999999-1.tmp";  // its process is gone
    for (Tear tear : {Tear::Free, Tear::Short, Tear::IntoAnotherFile}) {
        SCOPED_TRACE(int(tear));
        FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
        const std::string other(70000, 'o');
        image.put("/LOGO.SYS", other);
        image.put("/WINDOWS/logow.sys", "old screen");
        image.put(left, std::string(204800, 't'));
        const std::vector<unsigned> chain = image.clusters(left);
        // The tears differ only if the chain goes on behind its first cluster.
        ASSERT_GT(chain.size(), 2u);
        if (tear == Tear::Free)
            for (unsigned c : chain) image.setFatEntry(c, 0);
        if (tear == Tear::Short) image.setFatEntry(chain.front(), 0);
        // Deleting the leftover now by following its chain would free the clusters of LOGO.SYS,
        // which is why the repair has to come before the deletion.
        if (tear == Tear::IntoAnotherFile) image.setFatEntry(chain.front(), std::uint16_t(image.clusters("/LOGO.SYS").front()));
        ASSERT_NE(image.fsck(), "") << "the volume is as a copy cut short leaves it";

        FileSystem fs = mountImage(image.file());
        // An ordinary copy sets off the whole sequence: check and repair the volume, clear the
        // leftover, then write the new file.
        EXPECT_EQ(messageOf(fs.copy("L:\\new.sys", "C:\\WINDOWS\\logow.sys")), "ok");
        EXPECT_EQ(image.fsck(), "");
        EXPECT_EQ(image.read("/WINDOWS/logow.sys"), "new screen");
        EXPECT_EQ(image.read("/LOGO.SYS"), other) << "another file's clusters stay its own";
        EXPECT_EQ(image.names().find(".tmp"), std::string::npos) << image.names();
        // fsck.fat can save lost clusters as files ending in .REC; the repair must not leave such
        // files on the user's drive.
        EXPECT_EQ(image.names().find(".REC"), std::string::npos) << image.names();
        const std::vector<std::string> notices = fs.takeNotices();
        // A repair is reported exactly once, as a notice beside the successful copy and not as an
        // error.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].starts_with("The file system of the disk image " + image.file().string() +
                                           " was repaired after a copy was cut short: "))
            << notices[0];
        stdfs::remove(image.file());
    }
}

TEST_F(ImageCare, AStepThatHangsIsStoppedAndNamed) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/WINDOWS/logow.sys", "old screen");
    // An mcopy that never ends and will not be asked to, found first on PATH.
    fstest::writeHostFile(file("bin/mcopy"), "#!/bin/sh\ntrap '' TERM\nsleep 30\n");
    // The script has to be executable, or the search along PATH would pass over it and find the
    // real mcopy.
    stdfs::permissions(file("bin/mcopy"), stdfs::perms::owner_all);
    // The value is copied because setenv may change the string that getenv points to. It is put
    // back right after the copy, before the checks, so that nothing later runs the false mcopy.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (file("bin").string() + ":" + path).c_str(), 1);
    // The first limit is for a single tool run and appears as "1 s" in the message; the second is
    // how long to wait for the image when another program holds it.
    ImageDrive drive(image.file(), 0,
                     ImageDrive::Options{ToolLimits{std::chrono::milliseconds(1000), {}}, std::chrono::seconds(5)});
    const auto begin = std::chrono::steady_clock::now();
    const Status copied = drive.replace(Place{"/", {"WINDOWS", "logow.sys"}, "copy", "C:\\WINDOWS\\logow.sys"},
                                        Source{file("new.sys"), {}, false, "L:\\new.sys", {}}, WriteMode::Copy);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(messageOf(copied),
              "copy C:\\WINDOWS\\logow.sys: mcopy did not finish copying onto the image within 1 s and was stopped");
    // The script ignores the request to end and would sleep for 30 seconds, so finishing within 5
    // shows that it was stopped by force.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(image.read("/WINDOWS/logow.sys"), "old screen");
    EXPECT_EQ(image.fsck(), "");
}

TEST_F(ImageCare, OurProgramsTakeTurnsAndAVirtualMachineWaitsForThem) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/WINDOWS/logow.sys", "old screen");
    // Stands in for another of our programs that is in the middle of a change. It is held through
    // the QEMU check and the impatient copy, until the thread below releases it.
    auto ours = ImageLock::take(image.file(), ImageLock::Mode::Write, std::chrono::seconds(1));
    ASSERT_TRUE(ours.ok()) << ours.error().message();

    // QEMU refuses to start on an image we are changing.
    const bool qemu = std::system("command -v qemu-io >/dev/null 2>&1") == 0;
    const std::string qemuIo = "qemu-io -f raw -c 'read 0 512' " + fstest::shellQuoted(image.file().string()) +
                               " >/dev/null 2>&1";
    if (qemu) {
        EXPECT_NE(std::system(qemuIo.c_str()), 0) << "QEMU opened an image we hold";
    }

    // Another of our programs waits its turn, and gives up after a while, saying why.
    ImageDrive impatient(image.file(), 0, ImageDrive::Options{{}, std::chrono::milliseconds(300)});
    const Place target{"/", {"WINDOWS", "logow.sys"}, "copy", "C:\\WINDOWS\\logow.sys"};
    const Source from{file("new.sys"), {}, false, "L:\\new.sys", {}};
    EXPECT_EQ(messageOf(impatient.replace(target, from, WriteMode::Copy)),
              "copy C:\\WINDOWS\\logow.sys: the disk image " + image.file().string() +
                  " is in use: another program has been changing it for more than 300 ms; nothing was written");
    // From here until the join, the test uses EXPECT and not ASSERT: returning while the thread
    // has not been joined would end the whole program.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ours.value().release();
    });
    FileSystem fs = mountImage(image.file());
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf(fs.copy("L:\\new.sys", "C:\\WINDOWS\\logow.sys")), "ok");
    // The clock starts a little after the thread does, so slightly less than 300 ms may remain to
    // wait; 250 ms leaves room for that.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250)) << "it waited its turn";
    release.join();
    EXPECT_EQ(image.read("/WINDOWS/logow.sys"), "new screen");
    if (qemu) {
        EXPECT_EQ(std::system(qemuIo.c_str()), 0) << "QEMU may start once we are done";
    }
}

TEST_F(ImageCare, AnImageWhosePathHoldsMtoolsMarksIsUsedAsAnyOther) {
    // mtools would split this path at "@@" and take the rest for an offset, and "[disk]" could be
    // taken for a pattern.
    FatImage image(file("vm@@1 [disk].img"), FatImage::Layout::Partitioned);
    image.put("/WINDOWS/logow.sys", "old screen");
    FileSystem fs = mountImage(image.file());
    EXPECT_EQ(messageOf(fs.copy("L:\\new.sys", "C:\\WINDOWS\\logow.sys")), "ok");
    EXPECT_EQ(fs.readFile("C:\\WINDOWS\\logow.sys").value_or("<failed>"), "new screen");
}

// The staging folders of batch copies, and the temporaries of host copies,
// that a process left when it was killed are cleared by the next one; those
// of a process that still runs stay.
TEST_F(ImageCare, WhatAnEndedProcessLeftIsClearedAndWhatARunningOneUsesStays) {
    // The second tag is that of the test process itself, so whatever bears it must count as in
    // use.
    const std::string gone = "999999999-1", running = process::ownerTag();
    const stdfs::path tmp = file("tmp");
    // The leftover has a folder inside it, so clearing it means deleting a tree.
    stdfs::create_directories(tmp / ("vistrel-copy-" + gone + "-abcdef") / "WINDOWS");
    stdfs::create_directories(tmp / ("vistrel-copy-" + running + "-ghijkl"));
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/logo.sys", "0");
    image.put("/WINDOWS/logow.sys", "1");
    FileSystem fs = mountImage(image.file());
    // A batch of two is used because it is batches that stage their files in the temporary folder,
    // and so clear old staging folders there.
    const std::vector<Status> copied =
        fs.copyAll({{"L:\\new.sys", "C:\\logo.sys"}, {"L:\\new.sys", "C:\\WINDOWS\\logow.sys"}}, true);
    if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(copied.size(), 2u);
    // What is left is the folder of the running process. The batch's own staging folder must be
    // gone as well.
    EXPECT_EQ(fstest::hostNames(tmp), std::vector<std::string>{"vistrel-copy-" + running + "-ghijkl"});

    const stdfs::path folder = file("host");
    fstest::writeHostFile(folder / (".vistrel-" + gone + "-00000000000000aa.tmp"), "left by a killed copy");
    fstest::writeHostFile(folder / (".vistrel-" + running + "-00000000000000bb.tmp"), "a copy at work");
    FileSystem host(MountTable{{Mount{"C:\\", folder}, Mount{"L:\\", temp.path()}}, "C:\\WINDOWS"});
    // On a host folder the leftovers lie beside the target, so a single copy into that folder is
    // what clears them.
    EXPECT_EQ(messageOf(host.copy("L:\\new.sys", "C:\\logo.sys")), "ok");
    EXPECT_EQ(fstest::hostNames(folder),
              (std::vector<std::string>{".vistrel-" + running + "-00000000000000bb.tmp", "logo.sys"}));
}

// TMPDIR names a folder that does not exist. The batch must still be made, with both copies
// succeeding and not merely reporting why they could not.
TEST_F(ImageCare, TheTemporaryFolderMayBeMissing) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/logo.sys", "0");
    image.put("/WINDOWS/logow.sys", "1");
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", file("no such folder").c_str(), 1);
    FileSystem fs = mountImage(image.file());
    const std::vector<Status> copied =
        fs.copyAll({{"L:\\new.sys", "C:\\logo.sys"}, {"L:\\new.sys", "C:\\WINDOWS\\logow.sys"}}, true);
    if (oldTmp) ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    // Both outcomes are read by index next, so a shorter list has to end the test here.
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(messageOf(copied[0]) + messageOf(copied[1]), "okok");
    EXPECT_EQ(image.read("/WINDOWS/logow.sys"), "new screen");
}

}  // namespace
}  // namespace vistrel::fs

namespace vistrel::fs {
namespace {

// A file larger than any screen or picture is never read whole into memory;
// it is still copied byte for byte.
TEST(ImageLargeFile, IsNotReadWholeAndIsStillCopied) {
    if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk, mtools and fsck.fat are needed";
    fstest::TempFolder temp;
    FatImage image(temp.path() / "big.img", FatImage::Layout::Bare, 80);
    // 4096 bytes over the limit, so a whole read must be refused while a copy, which need not hold
    // the file in memory, still works.
    std::string big(std::size_t(kMaxReadBytes) + 4096, 'b');
    big.replace(0, 2, "BM");
    image.put("/BIG.SYS", big);
    FileSystem fs(MountTable{{Mount{"C:\\", image.file(), true, 0}, Mount{"L:\\", temp.path()}}, "C:\\WINDOWS"});
    const auto read = fs.readFile("C:\\BIG.SYS");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), "read C:\\BIG.SYS: the file is larger than any screen or picture (over 64 MB)");
    ASSERT_TRUE(fs.copy("C:\\BIG.SYS", "L:\\big.sys").ok());
    // The comparison is made inside EXPECT_TRUE so that a failure does not print two strings of
    // over 64 MB.
    EXPECT_TRUE(fstest::readHostFile(temp.path() / "big.sys") == big);
}

}  // namespace
}  // namespace vistrel::fs
