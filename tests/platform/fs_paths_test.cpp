// Windows paths over the host: parsing, mounts, case-insensitive lookup and
// the current directory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/fs/FileSystem.h"
#include "platform/fs/Mounts.h"
#include "platform/fs/ShownFile.h"
#include "platform/fs/ShownText.h"
#include "platform/fs/WinPath.h"
#include "tests/platform/FsTestDrive.h"

namespace vistrel::fs {
namespace {

using fstest::CwdGuard;
using fstest::TempFolder;
using fstest::TempDrive;
using fstest::writeHostFile;
namespace stdfs = std::filesystem;
using A = WinPath::Anchor;

// One row of the parse table: the text, and the fields parseWinPath must give for it. In a row
// with valid set to false the rest is filler, since the loop moves on before comparing it.
struct ParseCase {
    const char* text;
    bool valid;
    A anchor;
    // Upper case whatever the text used, so "d:set" expects 'D'; 0 where the text names no drive.
    char drive;
    std::vector<std::string> parts;
    // The ".." steps left over once names in the path have cancelled what they can. In "a\..\..\b"
    // the first ".." removes "a" and the second has nothing to remove, so ups is 1 and parts is
    // {"b"}. An absolute path drops such leftovers at the root, so "C:\..\..\x" has ups 0.
    std::size_t ups;
    bool trailing;
};

TEST(WinPathParse, Table) {
    const ParseCase cases[] = {
        {"C:\\dir\\file", true, A::Absolute, 'C', {"dir", "file"}, 0, false},
        {"c:\\Lib\\\\Set\\\\logo.sys", true, A::Absolute, 'C', {"Lib", "Set", "logo.sys"}, 0, false},
        {"C:\\Lib\\Set\\\\", true, A::Absolute, 'C', {"Lib", "Set"}, 0, true},
        {"C:\\\\", true, A::Absolute, 'C', {}, 0, true},
        {"C:\\", true, A::Absolute, 'C', {}, 0, true},
        {"C:\\a\\.\\b\\..\\c", true, A::Absolute, 'C', {"a", "c"}, 0, false},
        {"C:\\..\\..\\x", true, A::Absolute, 'C', {"x"}, 0, false},
        {"\\dir\\x", true, A::CurrentDrive, 0, {"dir", "x"}, 0, false},
        {"Originals\\logo.sys", true, A::Relative, 0, {"Originals", "logo.sys"}, 0, false},
        {"..\\..\\x", true, A::Relative, 0, {"x"}, 2, false},
        {"a\\..\\..\\b", true, A::Relative, 0, {"b"}, 1, false},
        {"d:set", true, A::DriveRelative, 'D', {"set"}, 0, false},
        // Trailing spaces and dots are dropped from every name, as Windows drops them,
        // but for a name of nothing else: the host may hold it, and it never climbs.
        {"C:\\Sun \\logo.sys. ", true, A::Absolute, 'C', {"Sun", "logo.sys"}, 0, false},
        {"Sun.. \\", true, A::Relative, 0, {"Sun"}, 0, true},
        {" Sun", true, A::Relative, 0, {" Sun"}, 0, false},
        {"C:\\a\\...\\ \\b", true, A::Absolute, 'C', {"a", "...", " ", "b"}, 0, false},
        {"a\\.. \\b", true, A::Relative, 0, {"a", ".. ", "b"}, 0, false},
        // A pattern keeps its dots: "*." lists names without an extension.
        {"C:\\lib\\*.", true, A::Absolute, 'C', {"lib", "*."}, 0, false},
        {"C:\\a/b", false, A::Absolute, 0, {}, 0, false},
        {"a/b", false, A::Absolute, 0, {}, 0, false},
        {"", false, A::Absolute, 0, {}, 0, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop, so a reason left by one row cannot satisfy the non-empty check
        // of a later one.
        std::string reason;
        auto parsed = parseWinPath(c.text, reason);
        // Must be an ASSERT: the checks below dereference parsed, which is undefined when it holds
        // no value. A failure ends the test, leaving the later rows unchecked.
        ASSERT_EQ(parsed.has_value(), c.valid) << reason;
        if (!c.valid) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_EQ(parsed->anchor, c.anchor);
        EXPECT_EQ(parsed->drive, c.drive);
        EXPECT_EQ(parsed->parts, c.parts);
        EXPECT_EQ(parsed->ups, c.ups);
        EXPECT_EQ(parsed->trailingSeparator, c.trailing);
    }
}

// Host folders of the lookup tests, below C:\ as stored on disk.
class HostPathTest : public ::testing::Test {
protected:
    // The stored names mix upper and lower case, so a result that repeats the caller's spelling
    // differs from one that gives the name on disk.
    void SetUp() override {
        drive.file("lib/Set One/logo.sys");
        drive.file("lib/Group/Set/logow.sys");
        // The folder name ends in a dot and a space. A lookup has to drop these from the stored
        // name as well as from the requested one, or neither "dusk" nor "Dusk. " would match it.
        drive.file("lib/Dusk. /logos.sys");  // made on the host, as Windows could not name it
        drive.folder("WINDOWS");
    }
    // GoogleTest builds a new fixture object for each test, so files made by one test are not seen
    // through another's drive.
    TempDrive drive;
};

// Expected paths use the spelling on disk for names that exist. A missing last name keeps the
// caller's spelling after trimming: "New . " loses its space, dot and space and becomes "New",
// while the "LIB" before it still resolves to "lib".
TEST_F(HostPathTest, FindsStoredNamesWhateverTheCase) {
    struct Case {
        const char* windows;
        const char* host;  // below C:\ ("" for the drive folder itself)
    } cases[] = {
        {"C:\\lib\\Set One\\logo.sys", "lib/Set One/logo.sys"},
        {"c:\\LIB\\set one\\LOGO.SYS", "lib/Set One/logo.sys"},
        {"C:\\lib\\\\Group\\\\Set\\\\logow.sys", "lib/Group/Set/logow.sys"},
        {"C:\\Lib\\Group\\Set\\", "lib/Group/Set"},
        {"C:\\lib\\Group\\..\\.\\Set One", "lib/Set One"},
        {"C:\\..\\..\\windows", "WINDOWS"},
        // Names compare as Windows stores them, without trailing spaces and dots.
        {"C:\\lib\\Set One \\logo.sys.", "lib/Set One/logo.sys"},
        {"C:\\lib\\dusk\\LOGOS.SYS", "lib/Dusk. /logos.sys"},
        {"C:\\lib\\Dusk. \\logos.sys", "lib/Dusk. /logos.sys"},
        {"C:\\", ""},
        // the last name need not exist and keeps the spelling given
        {"C:\\LIB\\Group\\New.sys", "lib/Group/New.sys"},
        {"C:\\LIB\\Group\\New . ", "lib/Group/New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        auto host = drive.fs().hostPath(c.windows);
        ASSERT_TRUE(host) << host.error().message();
        // Path comparison is by text, so "x" and "x/" differ. The drive folder is therefore
        // compared with drive.c() itself, not with a path built from an empty name.
        EXPECT_EQ(*host, std::string(c.host).empty() ? drive.c() : drive.host(c.host));
    }
}

// The codes tell three failures apart: NotFound for a missing folder or a file used as a folder,
// NotMapped for a drive without a mount, InvalidName for text that cannot be a path. A missing
// last name is normally accepted, yet one of 300 letters is refused.
TEST_F(HostPathTest, RefusesWhatCannotBeFound) {
    struct Case {
        // Owns its text, because the row with the long name is built at run time and a pointer
        // into that temporary would dangle.
        std::string windows;
        ErrorCode code;
    } cases[] = {
        {"C:\\nowhere\\logo.sys", ErrorCode::NotFound},
        {"C:\\lib\\Set One\\logo.sys\\x", ErrorCode::NotFound},
        {"Q:\\logo.sys", ErrorCode::NotMapped},
        {"C:\\lib/Set One", ErrorCode::InvalidName},
        {"", ErrorCode::InvalidName},
        {"C:\\" + std::string(300, 'n'), ErrorCode::InvalidName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        auto host = drive.fs().hostPath(c.windows);
        ASSERT_FALSE(host);
        EXPECT_EQ(host.error().code, c.code);
        // The error carries the path exactly as the caller wrote it, not a parsed or tidied form.
        EXPECT_EQ(host.error().path, c.windows);
        EXPECT_FALSE(host.error().reason.empty());
    }
}

TEST(Mounts, LongestPrefixWinsOnWholeNames) {
    TempFolder temp;
    const stdfs::path c = temp.path() / "c", startup = temp.path() / "startup", windows = temp.path() / "win";
    // Making WINDOWSX also makes its parent c. The row "C:\WINDOWSX\a" needs that folder, as just
    // the last name of a path may be missing.
    for (const auto& p : {c / "WINDOWSX", startup, windows}) stdfs::create_directories(p);
    FileSystem fs(MountTable{{{"C:\\", c},
                              {"c:\\windows\\", windows},
                              {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", startup},
                              {"Z:\\", "/"}},
                             "C:\\WINDOWS"});
    struct Case {
        const char* windows;
        stdfs::path host;
    } cases[] = {
        {"c:\\Windows\\START MENU\\programs\\startup\\Randomizer.lnk", startup / "Randomizer.lnk"},
        {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", startup},
        {"C:\\WINDOWS\\logow.sys", windows / "logow.sys"},
        {"C:\\WINDOWSX\\a", c / "WINDOWSX" / "a"},  // a prefix ends on a name boundary
        {"C:\\logo.sys", c / "logo.sys"},
        {"z:\\", "/"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.windows);
        auto host = fs.hostPath(k.windows);
        ASSERT_TRUE(host) << host.error().message();
        EXPECT_EQ(*host, k.host);
    }
    // The way back also takes the longest match, now on host paths: the "/" mount covers the temp
    // folders too, yet they come out under C:.
    EXPECT_EQ(fs.windowsPath(startup / "x.lnk"), "C:\\WINDOWS\\Start Menu\\Programs\\StartUp\\x.lnk");
    // The mount was given as "c:\windows\": the drive letter is raised and the closing backslash
    // dropped, but the case of the other names is kept.
    EXPECT_EQ(fs.windowsPath(windows), "C:\\windows");
    EXPECT_EQ(fs.windowsPath(c), "C:\\");
    EXPECT_EQ(fs.windowsPath(c / "WINDOWSX"), "C:\\WINDOWSX");
    EXPECT_EQ(fs.windowsPath("/usr/share"), "Z:\\usr\\share");
}

// With no mount for "/", a folder outside the C: folder has no Windows path, and windowsPath
// answers with an empty string.
TEST(Mounts, WindowsPathOfAHostFolderNoMountCovers) {
    TempFolder temp;
    FileSystem fs(MountTable{{{"C:\\", temp.path()}}, "C:\\WINDOWS"});
    EXPECT_EQ(fs.windowsPath("/usr"), "");
    EXPECT_EQ(fs.windowsPath(temp.path() / "a\\b"), "") << "a backslash in a host name has no Windows spelling";
}

class EnvironmentTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Has to stay below temp, since members are initialised in the order they are declared and
    // this one calls temp.path(). It merely builds paths and creates no folder.
    Environment env{temp.path() / "config", temp.path() / "data", temp.path() / "state"};
    stdfs::path ini() const { return env.configHome / "vistrel" / "drives.ini"; }
    // Compares prefixes exactly, so the tests also pin down the spelling kept in the table: a
    // "c:\" read from drives.ini must be stored as "C:\". A prefix that is absent gives nullopt,
    // which equals no path, so the caller's check fails cleanly.
    static std::optional<stdfs::path> hostOf(const MountTable& table, const std::string& prefix) {
        for (const Mount& m : table.mounts)
            if (m.prefix == prefix) return m.host;
        return std::nullopt;
    }
};

TEST_F(EnvironmentTest, DefaultsWithoutDrivesIni) {
    MountTable table = loadMounts(env);
    EXPECT_EQ(table.windowsDirectory, "C:\\WINDOWS");
    EXPECT_EQ(hostOf(table, "C:\\"), env.dataHome / "vistrel" / "drive_c");
    EXPECT_EQ(hostOf(table, "Z:\\"), stdfs::path("/"));
    EXPECT_EQ(hostOf(table, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"), env.configHome / "vistrel" / "startup");
    // The count catches an extra default mount that the lookups above would not notice.
    EXPECT_EQ(table.mounts.size(), 3u);
}

TEST_F(EnvironmentTest, FromEnvironmentMakesTheDefaultFolders) {
    FileSystem fs = FileSystem::fromEnvironment(env);
    EXPECT_TRUE(stdfs::is_directory(env.dataHome / "vistrel" / "drive_c"));
    EXPECT_TRUE(stdfs::is_directory(env.configHome / "vistrel" / "startup"));
    // The StartUp prefix is longer than C:\, so the file lands in the startup folder under
    // configHome and not below drive_c.
    ASSERT_TRUE(fs.writeFile("C:\\WINDOWS\\Start Menu\\Programs\\StartUp\\Randomizer.desktop", "[Desktop Entry]\n"));
    EXPECT_TRUE(stdfs::exists(env.configHome / "vistrel" / "startup" / "Randomizer.desktop"));
    EXPECT_EQ(fs.windowsDirectory(), "C:\\WINDOWS");
}

TEST_F(EnvironmentTest, DrivesIniOverridesAndAdds) {
    // Lines end in \r\n, and the \r must not end up in a value, or "win95-c" would name another
    // folder. Separators at the end are dropped on both sides: "D:\Games\=/srv/games/" is stored
    // as "D:\Games" and "/srv/games".
    writeHostFile(ini(),
                  "; our mounts\r\n"
                  "[Mounts]\r\n"
                  "c:\\=win95-c\r\n"       // relative: beside drives.ini
                  "D:\\Games\\=/srv/games/\r\n"
                  "C:\\=/ignored\r\n"      // the first line for a prefix wins
                  "[Windows]\r\n"
                  "Directory=C:\\WIN95\\\r\n");
    MountTable table = loadMounts(env);
    EXPECT_EQ(table.windowsDirectory, "C:\\WIN95");
    EXPECT_EQ(hostOf(table, "C:\\"), env.configHome / "vistrel" / "win95-c");
    EXPECT_EQ(hostOf(table, "D:\\Games"), stdfs::path("/srv/games"));
    // Z: is not in the file, so its default is still added.
    EXPECT_EQ(hostOf(table, "Z:\\"), stdfs::path("/"));
    // The StartUp prefix follows the Directory setting, while its host folder stays the default
    // one.
    EXPECT_EQ(hostOf(table, "C:\\WIN95\\Start Menu\\Programs\\StartUp"), env.configHome / "vistrel" / "startup");
    EXPECT_EQ(startupFolder(table), "C:\\WIN95\\Start Menu\\Programs\\StartUp");

    FileSystem fs = FileSystem::fromEnvironment(env);
    EXPECT_FALSE(stdfs::exists(env.dataHome / "vistrel" / "drive_c")) << "C: is mapped elsewhere";
    stdfs::create_directories(env.configHome / "vistrel" / "win95-c");
    ASSERT_TRUE(fs.writeFile("C:\\logo.sys", "BM"));
    EXPECT_TRUE(stdfs::exists(env.configHome / "vistrel" / "win95-c" / "logo.sys"));
    // The mount covers D:\Games and not the whole of D:, so "D:\x" falls under no prefix.
    EXPECT_EQ(fs.hostPath("D:\\x").error().code, ErrorCode::NotMapped);
}

// Environment variables belong to the whole process, so the old values are put back at the end.
// The checks before that are EXPECTs, which carry on after a failure; an ASSERT would return early
// and leave the changed values to later tests.
TEST_F(EnvironmentTest, FromProcessReadsXdgVariables) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
    // The text is copied because the pointer from getenv may become invalid at the next setenv. An
    // unset variable stays nullopt, which keeps it distinct from one set to an empty string.
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;

    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    Environment set = Environment::fromProcess();
    EXPECT_EQ(set.configHome, stdfs::path("/cfg"));
    EXPECT_EQ(set.dataHome, stdfs::path("/data"));

    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", "/home/me", 1);
    // Both variables fall back to folders under HOME, one because it is unset and the other
    // because its path is relative.
    Environment fallback = Environment::fromProcess();
    EXPECT_EQ(fallback.configHome, stdfs::path("/home/me/.config"));
    EXPECT_EQ(fallback.dataHome, stdfs::path("/home/me/.local/share"));

    for (const Saved& s : saved) {
        // A variable that was unset before is removed again, not left as an empty string.
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
        else ::unsetenv(s.name);
    }
}

TEST(CurrentDirectory, ShownThroughTheMounts) {
    CwdGuard guard;
    TempFolder temp;
    const stdfs::path c = temp.path() / "c", startup = temp.path() / "c" / "cfg" / "startup";
    stdfs::create_directories(c / "Logos" / "Set");
    stdfs::create_directories(startup);
    FileSystem fs(MountTable{{{"C:\\", c}, {"Z:\\", "/"}, {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", startup}},
                             "C:\\WINDOWS"});
    struct Case {
        stdfs::path host;
        const char* windows;
    } cases[] = {
        {c / "Logos", "C:\\Logos"},
        {c, "C:\\"},
        {startup, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"},  // the longest host prefix wins
        {"/usr", "Z:\\usr"},
        {"/", "Z:\\"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.windows);
        // If the change failed, currentDirectory would report the folder of the previous row, so
        // the test stops here.
        ASSERT_EQ(::chdir(k.host.c_str()), 0);
        EXPECT_EQ(fs.currentDirectory(), k.windows);
    }
}

TEST(CurrentDirectory, SetAndUsedByRelativePaths) {
    CwdGuard guard;
    TempDrive drive;
    drive.file("Logos/Group/Set/logo.sys");
    drive.file("elsewhere.sys");
    FileSystem& fs = drive.fs();

    // Matches the folder whatever the case and despite the doubled backslash at the end. It moves
    // the real current directory of the process, which is why current_path sees it, and the name
    // reported back is the stored "Logos".
    ASSERT_TRUE(fs.setCurrentDirectory("c:\\LOGOS\\\\"));
    EXPECT_EQ(stdfs::current_path(), drive.host("Logos"));
    EXPECT_EQ(fs.currentDirectory(), "C:\\Logos");

    // These rows start from C:\Logos. In "..\..\..\elsewhere.sys" the first ".." reaches the drive
    // root and the other two stay there.
    struct Case {
        const char* windows;
        std::string host;
    } cases[] = {
        {"group\\SET\\logo.sys", "Logos/Group/Set/logo.sys"},
        {"\\elsewhere.sys", "elsewhere.sys"},          // the current drive's root
        {"..\\..\\..\\elsewhere.sys", "elsewhere.sys"},  // never above the drive root
        {"C:Group", "Logos/Group"},                    // the current directory of C:
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.windows);
        auto host = fs.hostPath(k.windows);
        ASSERT_TRUE(host) << host.error().message();
        EXPECT_EQ(*host, drive.host(k.host));
    }

    auto missing = fs.setCurrentDirectory("C:\\Nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
    EXPECT_EQ(missing.error().message(), "change directory C:\\Nowhere: No such file or directory");
    // A failed change must leave the previous current directory in force.
    EXPECT_EQ(fs.currentDirectory(), "C:\\Logos");
}

TEST(CurrentDirectory, RelativePathsWorkFromAnUnmappedFolder) {
    CwdGuard guard;
    TempFolder temp;
    TempFolder outside;
    writeHostFile(outside.path() / "Set" / "logo.sys", "BM");
    // There is no Z: mount here, since one for "/" would cover the outside folder and give it a
    // Windows path.
    FileSystem fs(MountTable{{{"C:\\", temp.path()}}, "C:\\WINDOWS"});
    ASSERT_EQ(::chdir(outside.path().c_str()), 0);
    EXPECT_EQ(fs.currentDirectory(), "");
    // A relative path needs no drive: it is resolved from the host's current directory, still
    // ignoring case.
    auto host = fs.hostPath("SET\\Logo.sys");
    ASSERT_TRUE(host) << host.error().message();
    EXPECT_EQ(*host, outside.path() / "Set" / "logo.sys");
    // A path that starts with a backslash needs the root of the current drive, and an unmapped
    // folder has none.
    EXPECT_EQ(fs.hostPath("\\x").error().code, ErrorCode::NotMapped);
}

}  // namespace
}  // namespace vistrel::fs

namespace vistrel::fs {
namespace {

// Each byte that is refused becomes its own two-digit mark, so a sequence cut short after two
// bytes gives two marks. C2 9B is well-formed UTF-8 but encodes a control character, so it is
// marked too. Its literal is split before "2J" because a hex escape takes in every hex digit that
// follows, and 2 is one.
TEST(ShownText, ControlsAndBytesThatAreNoUtf8AreMarkedAndTheRestKept) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"C:\\WINDOWS\\logow.sys", "C:\\WINDOWS\\logow.sys"},
        {"\x01\x1b[31mX\x07.SYS", "<01><1B>[31mX<07>.SYS"},
        {"two\nlines\ttab\x7f", "two<0A>lines<09>tab<7F>"},
        {"CAF\xc3\x89 \xe2\x82\xac \xf0\x9f\x98\x80", "CAF\xc3\x89 \xe2\x82\xac \xf0\x9f\x98\x80"},  // UTF-8 stays
        {"CAF\x90", "CAF<90>"},                                   // code page 437's É is no UTF-8
        {"\xc2\x9b" "2J", "<C2><9B>2J"},                          // a C1 control, CSI
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "<C0><AF> <ED><A0><80> <F4><90><80><80>"},  // overlong, surrogate, past U+10FFFF
        {"cut \xe2\x82", "cut <E2><82>"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(escapedText(text), shown) << text;
    // shownPath also folds doubled backslashes into one, besides marking control bytes.
    EXPECT_EQ(shownPath("L:\\\\S2\\\\logo\x1b.sys"), "L:\\S2\\logo<1B>.sys");
}

}  // namespace
}  // namespace vistrel::fs

namespace vistrel::fs {
namespace {

TEST(ShownFile, TheWindowsDriveByWindowsPathsEverythingElseByItsLinuxPath) {
    TempFolder temp;
    const stdfs::path c = temp.path() / "c", startup = temp.path() / "cfg" / "startup";
    // The true on the D: mount marks a disk image, whose files have no path on the host. StartUp
    // lies below C: by its Windows name but has a mount of its own, so its files are shown by
    // their Linux path, unlike the rest of C:.
    FileSystem fs(MountTable{{{"C:\\", c},
                              {"Z:\\", "/"},
                              {"D:\\", temp.path() / "disk.img", true},
                              {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp", startup}},
                             "C:\\WINDOWS"});
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\WINDOWS\\logow.sys", "C:\\WINDOWS\\logow.sys"},
        {"c:\\\\Vistrel\\\\Sun\\logo.sys", "c:\\Vistrel\\Sun\\logo.sys"},  // as given, with one backslash
        {"Z:\\home\\me\\Pictures\\sunset.jpg", "/home/me/Pictures/sunset.jpg"},
        {"Z:\\home\\me\\Sun\x1b[2J.jpg", "/home/me/Sun<1B>[2J.jpg"},
        {"C:\\WINDOWS\\Start Menu\\Programs\\StartUp\\Shufflewick.lnk", (startup / "Shufflewick.lnk").string()},
        {"D:\\LOGO.SYS", "D:\\LOGO.SYS"},  // inside a disk image: no Linux path
        {"Y:\\x.sys", "Y:\\x.sys"},        // on no drive
        {"relative\\x.sys", "relative\\x.sys"},
    };
    // Control bytes are marked in Linux paths as well, as the Z: row with \x1b shows. A path on an
    // unknown drive, or with no drive, comes back as it was given.
    for (const auto& [windows, shown] : cases) EXPECT_EQ(shownFile(fs, windows), shown) << windows;
}

}  // namespace
}  // namespace vistrel::fs
