// Disk images as drives: which kinds are taken and which are refused (with a
// message naming the file and what it is), partitions by number, and no
// change while another program has the image in use.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/fs/FileSystem.h"
#include "tests/platform/FatImage.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::FatImage;
using fstest::shellQuoted;
namespace stdfs = std::filesystem;

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    }
    FileSystem mountC(const std::string& value) {
        return FileSystem(MountTable{{{"C:\\", value}}, "C:\\WINDOWS"});
    }
    FileSystem mountImage(const stdfs::path& file, int partition = 0) {
        Mount c{"C:\\", file, true, partition};
        return FileSystem(MountTable{{c, Mount{"L:\\", temp.path()}}, "C:\\WINDOWS"});
    }
    stdfs::path file(const std::string& name) const { return temp.path() / name; }

    fstest::TempFolder temp;
};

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
    std::string vdi(0x40, ' ');
    vdi.replace(0, 4, "<<< ");
    vdi += "\x7f\x10\xda\xbe";
    writeBytes(file("disk.vdi"), vdi);
    writeBytes(file("zeros.img"), "");
    FatImage otherSystem(file("linux.img"), FatImage::Layout::Partitioned);
    FatImage::run("printf 'label: dos\\nstart=2048, type=83\\n' | sfdisk -q " + shellQuoted(file("linux.img").string()));
    std::ofstream(file("linux.img"), std::ios::binary | std::ios::in | std::ios::out).seekp(1024 * 1024)
        << std::string(4096, '\0');

    struct Case {
        std::string name;
        std::string expected;  // the bytes of C:\logo.sys, or the refusal's reason
    } cases[] = {
        {"disk.img", "partitioned"},
        {"bare.img", "bare"},
        {"fixed.vhd", "fixed vhd"},
        {"dynamic.vhd", "it is a dynamic VHD"},
        {"disk.qcow2", "it is a QEMU copy-on-write (qcow2) image"},
        {"disk.vmdk", "it is a VMware (VMDK) image"},
        {"disk.vdi", "it is a VirtualBox (VDI) image"},
        {"zeros.img", "it holds neither a partition table nor a FAT file system"},
        {"linux.img", "none of its partitions holds a FAT file system"},
    };
    for (const Case& c : cases) {
        FileSystem fs = mountImage(file(c.name));
        Status usable = fs.checkDrives();
        auto read = fs.readFile("C:\\LOGO.SYS");
        if (usable) {
            EXPECT_EQ(read.value_or("<failed>"), c.expected) << c.name;
            continue;
        }
        EXPECT_EQ(usable.error().path, file(c.name).string()) << c.name;
        EXPECT_EQ(usable.error().reason.substr(0, c.expected.size()), c.expected) << c.name;
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error().message(), usable.error().message()) << "every operation says why: " << c.name;
    }
}

TEST_F(ImageTest, ThePartitionIsChosenByNumberAndReadFromDrivesIni) {
    const std::string f = shellQuoted(file("two.img").string());
    FatImage::run("truncate -s 24M " + f);
    FatImage::run("printf 'label: dos\\nstart=2048, size=8192, type=83\\nstart=10240, type=6\\n' | sfdisk -q " + f);
    FatImage::run("mkfs.fat -F 16 --offset 10240 " + f + " 14336 >/dev/null");
    FatImage::run("printf 'second' > " + shellQuoted(file("second.txt").string()) + " && MTOOLS_SKIP_CHECK=1 mcopy -i " +
                  shellQuoted(file("two.img").string() + "@@" + std::to_string(10240 * 512)) + " " +
                  shellQuoted(file("second.txt").string()) + " ::/logo.sys");

    for (const char* suffix : {"", "#2"}) {
        fstest::writeHostFile(temp.path() / "config/vistrel/drives.ini",
                              "[Mounts]\nC:\\=image:" + file("two.img").string() + suffix + "\n");
        FileSystem fs = FileSystem::fromEnvironment(Environment{temp.path() / "config", temp.path() / "data", temp.path() / "state"});
        EXPECT_EQ(fs.readFile("C:\\logo.sys").value_or("<failed>"), "second") << "the first FAT partition" << suffix;
    }
    EXPECT_EQ(mountImage(file("two.img"), 1).checkDrives().error().reason,
              "its partition 1 (type 0x83) holds no FAT file system");
    EXPECT_EQ(mountImage(file("two.img"), 3).checkDrives().error().reason, "its partition table has no partition 3");
}

// An image in use by another program: nothing is written, and the message
// says which image and who holds it. Reading stays allowed.
TEST_F(ImageTest, AnImageInUseIsNotChanged) {
    FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
    image.put("/logo.sys", "old");
    fstest::writeHostFile(temp.path() / "new.sys", "new");
    FileSystem fs = mountImage(image.file());
    const std::string before = image.names();

    auto expectRefused = [&](const std::string& holder) {
        Status copied = fs.copy("L:\\new.sys", "C:\\logo.sys");
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().message(), "copy C:\\logo.sys: the disk image " + image.file().string() +
                                                " is in use: " + holder + "; nothing was written");
        EXPECT_FALSE(fs.makeFolder("C:\\New").ok());
        EXPECT_FALSE(fs.setNormal("C:\\logo.sys").ok() && fs.setAttributes("C:\\logo.sys", Attributes{false, true}).ok());
        EXPECT_FALSE(fs.remove("C:\\logo.sys").ok());
        EXPECT_EQ(fs.readFile("C:\\logo.sys").value_or("<failed>"), "old") << "reading stays allowed";
        EXPECT_EQ(image.read("/logo.sys"), "old");
        EXPECT_EQ(image.names(), before);
    };

    {
        // QEMU takes open-file-description locks on bytes of its images.
        const int fd = ::open(image.file().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 100;
        lock.l_len = 1;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        expectRefused("another program has locked it (a virtual machine running on it?)");
        ::close(fd);
    }
    {
        // A program with the image open for writing and no lock at all.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = ::open(image.file().c_str(), O_RDWR);
            if (fd < 0) ::_exit(1);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(1);
        }
        // Wait until the child is sleep with the image open.
        const std::string fdFolder = "/proc/" + std::to_string(child) + "/fd";
        for (int i = 0; i < 500; ++i) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "sleep") break;
            ::usleep(10000);
        }
        expectRefused("it is open for writing in sleep (process " + std::to_string(child) + ")");
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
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
        fs.readAhead("C:\\");
        EXPECT_EQ(fs.readFile("C:\\LOGO.SYS").value_or("<failed>"), "old");
    }
    FileSystem fs = mountImage(image.file());
    fs.readAhead("C:\\WINDOWS");
    ::usleep(300 * 1000);  // long enough for the listing to be over, most likely
    image.put("/WINDOWS/logow.sys", "new");
    EXPECT_TRUE(fs.exists("C:\\WINDOWS\\LOGOW.SYS", Filter::Normal));
    EXPECT_EQ(fs.readFile("C:\\WINDOWS\\logow.sys").value_or("<failed>"), "new");
}

// Several copies onto an image are made together, each with its own outcome:
// one that fails stops the rest when asked to, and leaves them alone then.
TEST_F(ImageTest, CopiesMadeTogetherKeepTheirOwnOutcomes) {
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
        {"a read-only one, stopping", "C:\\WINDOWS\\logow.sys", true, true, {"ok", readOnly},
         {"new0", "old1", "old2"}},
        {"a folder named like a pattern", "C:\\Set [1]\\logow.sys", false, true, {"ok", "ok", "ok"},
         {"new0", "new1", "new2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FatImage image(file("win95.img"), FatImage::Layout::Partitioned);
        const std::string middle = std::string(c.middleTarget).find("Set [1]") != std::string::npos
                                       ? "/Set [1]/logow.sys"
                                       : "/WINDOWS/logow.sys";
        image.put("/logo.sys", "old0");
        image.put(middle, "old1", c.readOnlyMiddle ? "+r" : "");
        image.put("/WINDOWS/logos.sys", "old2");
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
        EXPECT_EQ(image.names().find(".tmp"), std::string::npos) << image.names();
        stdfs::remove(image.file());
    }
}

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
    EXPECT_EQ(fs.hostPath("C:\\WINDOWS").error().code, ErrorCode::NotMapped);
}

}  // namespace
}  // namespace vistrel::fs
