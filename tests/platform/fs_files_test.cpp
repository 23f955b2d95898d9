// Attributes, copy, delete, folders and file content through Windows paths.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/fs/ReadBound.h"
#include "platform/fs/host/DosAttributes.h"
#include "platform/fs/host/HostDrive.h"
#include "platform/fs/FileSystem.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::hostNames;
using fstest::rawDosAttrib;
using fstest::readHostFile;
using fstest::writeHostFile;
using fstest::TempDrive;
namespace stdfs = std::filesystem;

// Checks the file operations by giving them Windows paths and looking at the result directly on
// the host: names, bytes, modes and the raw DOS attribute. Each test gets a fresh temporary drive,
// fills it through the host side and then calls FileSystem, or HostDrive for the create mode. Many
// tests are tables whose rows run in order on the same drive, so a later row can depend on what an
// earlier one did. Failures are compared with their code and full message, and the folder is
// listed afterwards to show that no partial or temporary file stays behind.
mode_t currentUmask() {
    // The mask can only be read by setting another one, so it is set to 0 for a moment and put
    // back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Makes content that shows any damage in copying. The factor 131 is odd, so each run of 256 bytes
// holds every byte value, NUL and line ends included: the formula gives 7, 138, 13 for the first
// three. The first two then become "BM", so size must be at least 2.
std::string binaryScreen(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + 7) % 256);
    bytes[0] = 'B';
    bytes[1] = 'M';
    return bytes;
}

TEST(DosAttrib, ReadsWineAndSambaForms) {
    // The values with a NUL inside are built with an explicit length, 8 and 5, since they would
    // otherwise end at the NUL. The last four rows show that a missing prefix or missing digits
    // give no bits instead of an error.
    struct Case {
        std::string value;
        unsigned bits;
    } cases[] = {
        {"0x2", kDosHidden},
        {"0x22", kDosHidden | kDosArchive},
        {"0X6", kDosHidden | kDosSystem},
        {std::string("0x4\0\x03\x00\x04\x00", 8), kDosSystem},  // Samba: text, NUL, binary
        {std::string("0x21\0", 5), kDosReadOnly | kDosArchive},
        {"", 0},
        {"2", 0},
        {"0x", 0},
        {"garbage", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDosAttrib(c.value), c.bits) << c.value;
}

// The drive is made anew for each test, so none sees another's files.
class FilesTest : public ::testing::Test {
protected:
    TempDrive drive;
    FileSystem& fs() { return drive.fs(); }
};

TEST_F(FilesTest, AttributesFromModeAndXattr) {
    VISTREL_NEED_XATTRS(drive);
    drive.file("plain.sys");
    drive.file("ro.sys");
    // Read-only comes from the file's mode, while hidden, system and archive come from the
    // extended attribute.
    drive.readOnly("ro.sys");
    drive.file("hidden.sys");
    drive.dosAttrib("hidden.sys", "0x2");
    drive.file("all.sys");
    // The length 11 covers the four characters of text, the NUL and six more bytes. 0x26 is hidden
    // (0x2), system (0x4) and archive (0x20).
    drive.dosAttrib("all.sys", std::string("0x26\0binary", 11));
    drive.folder("Set");
    struct Case {
        const char* path;
        // A flag not named in a row is false, so each row also checks that no other attribute is
        // reported.
        Attributes expected;
    } cases[] = {
        {"C:\\plain.sys", {}},
        {"C:\\RO.SYS", {.readOnly = true}},
        {"C:\\hidden.sys", {.hidden = true}},
        {"C:\\all.sys", {.hidden = true, .system = true, .archive = true}},
        {"C:\\set", {.folder = true}},
        {"C:\\set\\", {.folder = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto a = fs().attributes(c.path);
        ASSERT_TRUE(a) << a.error().message();
        EXPECT_EQ(a->folder, c.expected.folder);
        EXPECT_EQ(a->readOnly, c.expected.readOnly);
        EXPECT_EQ(a->hidden, c.expected.hidden);
        EXPECT_EQ(a->system, c.expected.system);
        EXPECT_EQ(a->archive, c.expected.archive);
    }
    auto missing = fs().attributes("C:\\none.sys");
    ASSERT_FALSE(missing);
    // The message is built from the operation, the Windows path as the caller gave it and the
    // system's own text, without showing the host path.
    EXPECT_EQ(missing.error().message(), "read attributes C:\\none.sys: No such file or directory");
}

TEST_F(FilesTest, SetAttributesWritesWinesFormAndSetNormalClearsEverything) {
    VISTREL_NEED_XATTRS(drive);
    drive.file("logo.sys");
    ASSERT_TRUE(fs().setAttributes("C:\\LOGO.SYS", {.readOnly = true, .hidden = true, .system = true}));
    EXPECT_EQ(rawDosAttrib(drive.host("logo.sys")), "0x6");  // no NUL, as Wine writes it
    // The read-only flag does not appear in the stored value, where 0x2 and 0x4 make 0x6; it is
    // kept by taking away the write permissions.
    EXPECT_EQ(drive.mode("logo.sys") & 0222, 0u);
    // The file is a system file now, and even the filter that admits hidden files does not find
    // those.
    EXPECT_FALSE(fs().exists("C:\\logo.sys", Filter::Hidden));

    ASSERT_TRUE(fs().setNormal("c:\\logo.sys"));
    EXPECT_EQ(rawDosAttrib(drive.host("logo.sys")), "");
    // Clearing the attribute is not enough: the owner must get the write permission back too, or
    // the file would stay read-only.
    EXPECT_TRUE(drive.mode("logo.sys") & S_IWUSR);
    auto a = fs().attributes("C:\\logo.sys");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->readOnly || a->hidden || a->system || a->archive || a->folder);
    EXPECT_EQ(fs().find("C:\\logo.sys", Filter::Normal), "logo.sys");

    // Samba's form and a file that is only read-only are made normal too.
    drive.dosAttrib("logo.sys", std::string("0x27\0\x01\x02", 7));
    // The file now has read-only, hidden, system and archive in its value, 0x27, and a read-only
    // mode besides; one call has to undo both.
    drive.readOnly("logo.sys");
    ASSERT_TRUE(fs().setNormal("C:\\logo.sys"));
    EXPECT_EQ(rawDosAttrib(drive.host("logo.sys")), "");
    EXPECT_TRUE(drive.mode("logo.sys") & S_IWUSR);

    EXPECT_EQ(fs().setNormal("C:\\gone.sys").error().code, ErrorCode::NotFound);
}

TEST_F(FilesTest, CopyIsByteForByteWithNormalAttributes) {
    VISTREL_NEED_XATTRS(drive);
    const std::string screen = binaryScreen(129078);
    drive.file("lib/Set/logo.sys", screen);
    // The source is read-only, hidden and archive, and the old target below is hidden, so
    // attributes kept from either side would show in the copy.
    drive.dosAttrib("lib/Set/logo.sys", "0x23");
    drive.readOnly("lib/Set/logo.sys");
    drive.file("LOGO.SYS", "old");
    drive.dosAttrib("LOGO.SYS", "0x2");

    // The source path has a doubled backslash inside it, which must count as one.
    ASSERT_TRUE(fs().copy("C:\\lib\\\\Set\\logo.sys", "c:\\logo.sys"));
    EXPECT_EQ(hostNames(drive.c()), (std::vector<std::string>{"LOGO.SYS", "lib"}))
        << "the stored name is replaced, no second file and no temporary left";
    EXPECT_EQ(readHostFile(drive.host("LOGO.SYS")), screen);
    EXPECT_EQ(rawDosAttrib(drive.host("LOGO.SYS")), "");
    // The copy gets the mode of a newly made file, not that of its read-only source: with a mask
    // of 022 that is 0644.
    EXPECT_EQ(drive.mode("LOGO.SYS"), 0666 & ~currentUmask());
    EXPECT_EQ(fs().find("C:\\logo.sys", Filter::Normal), "LOGO.SYS");

    // Nothing has this name yet, so the file is stored under the spelling given.
    ASSERT_TRUE(fs().copy("C:\\lib\\Set\\logo.sys", "C:\\lib\\new.sys"));
    EXPECT_EQ(readHostFile(drive.host("lib/new.sys")), screen);
}

TEST_F(FilesTest, CopyFailuresLeaveTheOldTarget) {
    drive.file("WINDOWS/logow.sys", "old screen");
    drive.file("WINDOWS/logos.sys", "read-only screen");
    drive.readOnly("WINDOWS/logos.sys");
    drive.file("lib/Set/logow.sys", "new screen");
    drive.folder("lib/Folder");
    // The path in each message is that of the side which failed: the source when it is missing or
    // a folder, otherwise the target.
    struct Case {
        const char* source;
        const char* target;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"C:\\lib\\Set\\missing.sys", "C:\\WINDOWS\\logow.sys", ErrorCode::NotFound,
         "copy C:\\lib\\Set\\missing.sys: No such file or directory"},
        {"C:\\lib\\Set\\logow.sys", "C:\\WINDOWS\\logos.sys", ErrorCode::AccessDenied,
         "copy C:\\WINDOWS\\logos.sys: the file is read-only"},
        {"C:\\lib\\Set\\logow.sys", "C:\\lib\\folder", ErrorCode::AccessDenied,
         "copy C:\\lib\\folder: it is a folder"},
        {"C:\\lib\\Folder", "C:\\WINDOWS\\logow.sys", ErrorCode::AccessDenied, "copy C:\\lib\\Folder: it is a folder"},
        {"C:\\lib\\Set\\logow.sys", "C:\\NoSuchDir\\logow.sys", ErrorCode::NotFound,
         "copy C:\\NoSuchDir\\logow.sys: No such file or directory"},
        {"C:\\lib\\Set\\logow.sys", "Q:\\logow.sys", ErrorCode::NotMapped,
         "copy Q:\\logow.sys: no folder is mapped to drive Q:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        Status s = fs().copy(c.source, c.target);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().code, c.code);
        EXPECT_EQ(s.error().message(), c.message);
        // Checked again after every row, so a copy that damages a target is reported under the row
        // that did it.
        EXPECT_EQ(readHostFile(drive.host("WINDOWS/logow.sys")), "old screen");
        EXPECT_EQ(readHostFile(drive.host("WINDOWS/logos.sys")), "read-only screen");
        // The full listing would reveal a temporary file left by a failed copy, which the content
        // checks cannot see.
        EXPECT_EQ(hostNames(drive.host("WINDOWS")), (std::vector<std::string>{"logos.sys", "logow.sys"}));
        EXPECT_EQ(hostNames(drive.host("lib")), (std::vector<std::string>{"Folder", "Set"}));
    }
}

TEST_F(FilesTest, ACopyCutShortByAFullDiskLeavesTheOldTarget) {
    // A file-size limit makes the write fail part-way, as a full disk would.
    drive.file("lib/big.sys", binaryScreen(300000));
    drive.file("WINDOWS/logow.sys", "old screen");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises this signal, which ends the program by default. With the
    // signal ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. 100000
    // bytes is less than both the 300000 of the copy and the 200000 of the write, so each fails
    // part-way.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    Status s = fs().copy("C:\\lib\\big.sys", "C:\\WINDOWS\\logow.sys");
    // Both operations run before the limit is restored and the checks come after that, since an
    // ASSERT that failed earlier would leave the limit in force for the tests that follow.
    Status w = fs().writeFile("C:\\WINDOWS\\logow.sys", binaryScreen(200000));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(s);
    // The source was readable and the target could not be written, so the error has to name the
    // target.
    EXPECT_EQ(s.error().path, "C:\\WINDOWS\\logow.sys");
    ASSERT_FALSE(w);
    EXPECT_EQ(readHostFile(drive.host("WINDOWS/logow.sys")), "old screen");
    EXPECT_EQ(hostNames(drive.host("WINDOWS")), std::vector<std::string>{"logow.sys"});
}

TEST_F(FilesTest, RemoveOneFile) {
    drive.file("lib/Set/logo.sys");
    drive.file("lib/Set/ro.sys");
    drive.readOnly("lib/Set/ro.sys");
    drive.folder("lib/Set/Sub");
    // The rows run in order: the first deletes logo.sys under other letters, and the second then
    // has to find it gone.
    struct Case {
        const char* path;
        bool ok;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"C:\\LIB\\set\\LOGO.SYS", true, {}, ""},
        {"C:\\lib\\Set\\logo.sys", false, ErrorCode::NotFound, "delete C:\\lib\\Set\\logo.sys: No such file or directory"},
        {"C:\\lib\\Set\\ro.sys", false, ErrorCode::AccessDenied, "delete C:\\lib\\Set\\ro.sys: the file is read-only"},
        {"C:\\lib\\Set\\Sub", false, ErrorCode::AccessDenied, "delete C:\\lib\\Set\\Sub: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Status s = fs().remove(c.path);
        EXPECT_EQ(s.ok(), c.ok);
        // A Status that succeeded has no error to compare, so these checks are for the failing
        // rows only.
        if (!c.ok) {
            EXPECT_EQ(s.error().code, c.code);
            EXPECT_EQ(s.error().message(), c.message);
        }
    }
    // The refused deletions must have changed nothing: the folder and the read-only file are still
    // there.
    EXPECT_EQ(hostNames(drive.host("lib/Set")), (std::vector<std::string>{"Sub", "ro.sys"}));
}

TEST_F(FilesTest, RemoveFilesTakesEveryPlainFileAndLeavesFolders) {
    drive.file("G/Set/logo.sys");
    drive.file("G/Set/notes.txt");
    drive.file("G/Set/ro.sys");
    drive.readOnly("G/Set/ro.sys");
    drive.file("G/Set/Sub/keep.sys");
    // Without extended attributes these two files cannot be made, but the rest of the test still
    // holds.
    if (drive.xattrs()) {
        drive.file("G/Set/hidden.sys");
        drive.dosAttrib("G/Set/hidden.sys", "0x2");
        drive.file("G/Set/system.sys");
        drive.dosAttrib("G/Set/system.sys", "0x4");
    }
    // Unlike remove(), which refuses a read-only file, this takes read-only, hidden and system
    // files along with the plain ones.
    ASSERT_TRUE(fs().removeFiles("C:\\g\\SET\\*.*"));
    EXPECT_EQ(hostNames(drive.host("G/Set")), std::vector<std::string>{"Sub"});
    // The pattern covers one folder only, so what lies in the subfolder stays.
    EXPECT_EQ(hostNames(drive.host("G/Set/Sub")), std::vector<std::string>{"keep.sys"});

    drive.file("G/a.sys");
    drive.file("G/b.txt");
    // The pattern is in capitals and the file in small letters; the match must ignore that and
    // leave b.txt alone.
    ASSERT_TRUE(fs().removeFiles("C:\\G\\*.SYS"));
    EXPECT_EQ(hostNames(drive.host("G")), (std::vector<std::string>{"Set", "b.txt"}));
    EXPECT_TRUE(fs().removeFiles("C:\\G\\*.bmp")) << "nothing to delete is no failure";

    // A folder that does not exist is an error, unlike a pattern that matches nothing in a folder
    // that does.
    Status missing = fs().removeFiles("C:\\NoGroup\\*.*");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
    // The error carries the whole pattern, not just the folder that could not be found.
    EXPECT_EQ(missing.error().path, "C:\\NoGroup\\*.*");
}

// Makes one file undeletable while it lives: the immutable flag (root only;
// ok() is false where the host will not set it).
class Undeletable {
public:
    // Opening for reading is enough to change the flags of a file, so its mode does not matter.
    explicit Undeletable(const stdfs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        // The order matters: the present flags have to be read before the immutable one is added,
        // or the others would be lost. The chain ends at the first failure and ok_ becomes false.
        ok_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0 && set(flags_ | FS_IMMUTABLE_FL);
    }
    // The old flags are put back only if the change took hold. Otherwise the file would stay
    // undeletable, and the temporary drive could not be cleared away.
    ~Undeletable() {
        if (ok_) set(flags_);
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }

private:
    bool set(int flags) { return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0; }
    int fd_;
    // The flags the file had at first, without the immutable one, kept for the destructor.
    int flags_ = 0;
    bool ok_ = false;
};

TEST_F(FilesTest, RemoveFilesTriesEveryFileAndReportsTheFirstFailure) {
    drive.file("G/Set/a.sys");
    drive.file("G/Set/stuck.sys");
    drive.file("G/Set/z.sys");
    // A local of the test, so it is destroyed, and the file released, before the fixture removes
    // its drive.
    Undeletable stuck(drive.host("G/Set/stuck.sys"));
    if (!stuck.ok()) GTEST_SKIP() << "the immutable flag needs root and a file system that keeps it";
    Status s = fs().removeFiles("C:\\G\\Set\\*.*");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, ErrorCode::AccessDenied);
    // The code is the general AccessDenied, while the message keeps the system's own words for the
    // failure and names the one file concerned.
    EXPECT_EQ(s.error().message(), "delete C:\\G\\Set\\stuck.sys: Operation not permitted");
    // The files on both sides of it in the alphabet are gone, so one failure does not spare the
    // others.
    EXPECT_EQ(hostNames(drive.host("G/Set")), std::vector<std::string>{"stuck.sys"});
}

TEST_F(FilesTest, Folders) {
    drive.file("lib/Full/logo.sys");
    drive.folder("lib/Empty");
    struct Case {
        // Lambdas without captures convert to this plain function pointer, which lets making and
        // removing folders share one table and one order.
        Status (*op)(FileSystem&, const std::string&);
        const char* path;
        // The rows build on each other: "New Set" is made first and then refused under other
        // letters, and "Empty" is removed first and then no longer found.
        bool ok;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {[](FileSystem& f, const std::string& p) { return f.makeFolder(p); }, "C:\\lib\\New Set", true, {}, ""},
        {[](FileSystem& f, const std::string& p) { return f.makeFolder(p); }, "C:\\LIB\\new set", false,
         ErrorCode::Exists, "make folder C:\\LIB\\new set: File exists"},
        {[](FileSystem& f, const std::string& p) { return f.makeFolder(p); }, "C:\\lib\\Full\\logo.sys", false,
         ErrorCode::Exists, "make folder C:\\lib\\Full\\logo.sys: File exists"},
        {[](FileSystem& f, const std::string& p) { return f.makeFolder(p); }, "C:\\none\\Set", false,
         ErrorCode::NotFound, "make folder C:\\none\\Set: No such file or directory"},
        {[](FileSystem& f, const std::string& p) { return f.removeFolder(p); }, "C:\\lib\\EMPTY\\", true, {}, ""},
        {[](FileSystem& f, const std::string& p) { return f.removeFolder(p); }, "C:\\lib\\Full", false,
         ErrorCode::NotEmpty, "remove folder C:\\lib\\Full: Directory not empty"},
        {[](FileSystem& f, const std::string& p) { return f.removeFolder(p); }, "C:\\lib\\Empty", false,
         ErrorCode::NotFound, "remove folder C:\\lib\\Empty: No such file or directory"},
        {[](FileSystem& f, const std::string& p) { return f.removeFolder(p); }, "C:\\", false,
         ErrorCode::AccessDenied, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Status s = c.op(fs(), c.path);
        ASSERT_EQ(s.ok(), c.ok) << (s.ok() ? "" : s.error().message());
        if (!c.ok) {
            EXPECT_EQ(s.error().code, c.code);
            // A null message means that the row fixes only the code, as for removing the root of
            // the drive.
            if (c.message) {
                EXPECT_EQ(s.error().message(), c.message);
            }
        }
    }
    EXPECT_EQ(hostNames(drive.host("lib")), (std::vector<std::string>{"Full", "New Set"}));
    EXPECT_TRUE(stdfs::exists(drive.c()));
}

TEST_F(FilesTest, TheCurrentDirectoryIsNotRemoved) {
    fstest::CwdGuard guard;
    drive.folder("lib/Group");
    ASSERT_TRUE(fs().setCurrentDirectory("C:\\lib\\Group"));
    // The folder is empty, so only its being the current directory can be the reason for the
    // refusal.
    Status s = fs().removeFolder("C:\\lib\\Group");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().code, ErrorCode::AccessDenied);
    ASSERT_TRUE(fs().setCurrentDirectory("C:\\lib"));
    // The relative name is resolved against the new current directory, C:\lib, and the same folder
    // can now be removed.
    EXPECT_TRUE(fs().removeFolder("Group"));
}

TEST_F(FilesTest, CreateEmpty) {
    drive.file("lib/group.txt", "not empty");
    drive.file("lib/ro.txt", "kept");
    drive.readOnly("lib/ro.txt");
    // "NEW Group" does not exist, so the ".." has to be resolved in the text of the path, not by
    // walking through folders on the host.
    ASSERT_TRUE(fs().createEmpty("C:\\lib\\NEW Group\\..\\fresh.txt"));
    // A file that exists is emptied under its stored name, group.txt, not under the letters given
    // here.
    ASSERT_TRUE(fs().createEmpty("C:\\LIB\\GROUP.TXT"));
    Status ro = fs().createEmpty("C:\\lib\\ro.txt");
    ASSERT_FALSE(ro);
    EXPECT_EQ(ro.error().code, ErrorCode::AccessDenied);
    EXPECT_EQ(hostNames(drive.host("lib")), (std::vector<std::string>{"fresh.txt", "group.txt", "ro.txt"}));
    EXPECT_EQ(readHostFile(drive.host("lib/group.txt")), "");
    EXPECT_EQ(readHostFile(drive.host("lib/fresh.txt")), "");
    EXPECT_EQ(readHostFile(drive.host("lib/ro.txt")), "kept");
}

// A new file takes its bytes from memory (an import's) or from a host file,
// and is never made over anything that has its name.
TEST_F(FilesTest, ANewFileIsMadeOnlyWhereNothingHasItsName) {
    drive.file("lib/source.sys", "from a file");
    drive.file("lib/taken.sys", "kept");
    HostDrive host;
    // Builds the place of a name in lib, together with the operation and the Windows path that a
    // message will show.
    auto at = [&](const char* name) { return Place{drive.host("lib"), {name}, "create", std::string("C:\\lib\\") + name}; };
    // This source carries its bytes itself and has no host path; the one below is the reverse,
    // with a path and no bytes.
    const Source memory{{}, "from memory", true, "", {}};
    const Source file{drive.host("lib/source.sys"), {}, false, "C:\\lib\\source.sys", {}};
    EXPECT_TRUE(host.replace(at("memory.sys"), memory, WriteMode::Create));
    EXPECT_TRUE(host.replace(at("file.sys"), file, WriteMode::Create));
    // The name differs from taken.sys only in its letters, which must count as the same name
    // although the host would allow both.
    const Status taken = host.replace(at("TAKEN.SYS"), memory, WriteMode::Create);
    // The error is asked for only after a failure; a success that should not happen shows as "ok"
    // in the test's output.
    EXPECT_EQ(taken ? "ok" : taken.error().message(), "create C:\\lib\\TAKEN.SYS: File exists");
    EXPECT_EQ(readHostFile(drive.host("lib/memory.sys")), "from memory");
    EXPECT_EQ(readHostFile(drive.host("lib/file.sys")), "from a file");
    EXPECT_EQ(readHostFile(drive.host("lib/taken.sys")), "kept");
    EXPECT_EQ(hostNames(drive.host("lib")),
              (std::vector<std::string>{"file.sys", "memory.sys", "source.sys", "taken.sys"}));
}

TEST_F(FilesTest, ReadAndWriteFiles) {
    drive.file("lib/logo.ini", "[Colors]\r\nBackground=255\r\n");
    auto text = fs().readFile("c:\\lib\\LOGO.INI");
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_EQ(*text, "[Colors]\r\nBackground=255\r\n");

    // The new text replaces the old whole, and the listing two lines on shows that the file keeps
    // its name and that no second one appears.
    ASSERT_TRUE(fs().writeFile("C:\\LIB\\logo.ini", "[Colors]\r\nHeadings=65280\r\n"));
    EXPECT_EQ(readHostFile(drive.host("lib/logo.ini")), "[Colors]\r\nHeadings=65280\r\n");
    EXPECT_EQ(hostNames(drive.host("lib")), std::vector<std::string>{"logo.ini"});

    // The explicit length keeps the NUL and the letter after it; the content must not be treated
    // as text that ends at a NUL.
    ASSERT_TRUE(fs().writeFile("C:\\lib\\new.ini", std::string("a\0b", 3)));
    EXPECT_EQ(readHostFile(drive.host("lib/new.ini")), std::string("a\0b", 3));

    auto missing = fs().readFile("C:\\lib\\none.ini");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "read C:\\lib\\none.ini: No such file or directory");
    // Opening a folder for reading can succeed on the host, so the refusal has to be expected
    // explicitly.
    EXPECT_EQ(fs().readFile("C:\\lib").error().code, ErrorCode::AccessDenied);

    drive.readOnly("lib/new.ini");
    Status ro = fs().writeFile("C:\\lib\\new.ini", "x");
    ASSERT_FALSE(ro);
    EXPECT_EQ(ro.error().message(), "write C:\\lib\\new.ini: the file is read-only");
}

// A file past the read cap (a 10 GB logow.sys, a link to a device) is never
// read whole, which would end the program for want of memory; a copy still
// takes it byte for byte.
TEST_F(FilesTest, AFileLargerThanAnyScreenIsNotReadButStillCopied) {
    drive.folder("lib");
    drive.folder("WINDOWS");
    // One byte over the limit, the smallest size that must be refused.
    const std::uint64_t size = kMaxReadBytes + 1;
    writeHostFile(drive.host("lib/logow.sys"), "BM");
    // Lengthening the file this way fills it with zeros that take up next to no room on most file
    // systems, so the test needs no 64 MB of real data.
    ASSERT_EQ(::truncate(drive.host("lib/logow.sys").c_str(), off_t(size)), 0);
    // The device never reaches an end, so reading it until the end would not finish, and its size
    // tells nothing about that.
    stdfs::create_symlink("/dev/zero", drive.host("lib/zero.sys"));

    // A device is no file at all: it is refused before it is opened.
    for (const auto& [file, reason] : {std::pair{"C:\\lib\\logow.sys", "the file is larger than any screen or picture (over 64 MB)"},
                                       std::pair{"C:\\lib\\zero.sys", "it is a device, not a file"}}) {
        auto read = fs().readFile(file);
        ASSERT_FALSE(read) << file;
        EXPECT_EQ(read.error().message(), "read " + std::string(file) + ": " + reason);
    }

    ASSERT_TRUE(fs().copy("C:\\lib\\logow.sys", "C:\\WINDOWS\\logow.sys"));
    // The limit is for reading into memory only; a copy has to give the full size.
    EXPECT_EQ(stdfs::file_size(drive.host("WINDOWS/logow.sys")), size);
    std::ifstream copied(drive.host("WINDOWS/logow.sys"), std::ios::binary);
    // Two bytes are enough to show that content was copied and not just the length, without
    // reading the large file whole.
    char head[2] = {};
    copied.read(head, 2);
    EXPECT_EQ(std::string(head, 2), "BM");
}

TEST_F(FilesTest, WriteFileKeepsAHiddenFileHidden) {
    VISTREL_NEED_XATTRS(drive);
    drive.file("lib/logo.ini", "old");
    drive.dosAttrib("lib/logo.ini", "0x2");
    // A mode that a new file would not get under a usual mask: with 022 it would be 0644, so a
    // replacement made without carrying the mode over would show.
    ASSERT_EQ(::chmod(drive.host("lib/logo.ini").c_str(), 0640), 0);
    ASSERT_TRUE(fs().writeFile("C:\\lib\\logo.ini", "new"));
    EXPECT_EQ(readHostFile(drive.host("lib/logo.ini")), "new");
    // Writing keeps the attribute and the mode of the file it replaces, whereas copy() gives its
    // target normal ones.
    EXPECT_EQ(rawDosAttrib(drive.host("lib/logo.ini")), "0x2");
    EXPECT_EQ(drive.mode("lib/logo.ini"), 0640u);
}

}  // namespace
}  // namespace vistrel::fs
