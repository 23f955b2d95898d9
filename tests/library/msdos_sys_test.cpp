// What MSDOS.SYS says of the start-up screen and of the Windows version, and
// the start-up screen turned on or off in its text with nothing else of it
// changed: its CR LF lines, its other settings, comments and padding.

#include <gtest/gtest.h>

#include "library/MsDosSys.h"
#include "library/WindowsVersion.h"
#include "tests/platform/Win95Disk.h"

namespace vistrel::finder {
namespace {

using fs::fstest::paddedMsDosSys;

// Two tables drive these tests: one of whole MSDOS.SYS texts, one of WinVer values. Each text is
// read for its start-up screen and rewritten both ways, and the results are compared byte for byte
// and read back. The version test takes the WinVer text out of a small file, turns it into a name,
// and checks how name and number are put into words together.
TEST(MsDosSys, TheStartUpScreenIsTurnedOnOrOffInItsOneLine) {
    const std::string padded = paddedMsDosSys("BootMulti=1\r\nBootGUI=1\r\nWinVer=4.10.2222\r\n");
    struct Case {
        const char* what;
        std::string before;
        bool off;            // as read from before
        // Both are made from before, not one from the other. Where [Options] has no Logo= line the
        // screen already counts as on, so turnedOn equals before and no Logo=1 is added.
        std::string turnedOff, turnedOn;
    };
    // Where Logo=0 has to be added, it follows the last setting of [Options], ahead of padding
    // comments and of the next section. With several Logo= lines the first decides what is read,
    // so 0 then 1 reads as off, while a change rewrites them all.
    const std::vector<Case> cases = {
        {"Windows 98's own, without Logo=", padded, false,
         paddedMsDosSys("BootMulti=1\r\nBootGUI=1\r\nWinVer=4.10.2222\r\nLogo=0\r\n"), padded},
        {"Logo=1 in the middle", paddedMsDosSys("BootGUI=1\r\nLogo=1\r\nNetwork=1\r\n"), false,
         paddedMsDosSys("BootGUI=1\r\nLogo=0\r\nNetwork=1\r\n"), paddedMsDosSys("BootGUI=1\r\nLogo=1\r\nNetwork=1\r\n")},
        {"its spelling and spacing kept", "[options]\r\n  LOGO = 0 \r\n", true, "[options]\r\n  LOGO = 0 \r\n",
         "[options]\r\n  LOGO = 1 \r\n"},
        {"every Logo= line agrees", "[Options]\r\nLogo=0\r\nBootGUI=1\r\nLogo=1\r\n", true,
         "[Options]\r\nLogo=0\r\nBootGUI=1\r\nLogo=0\r\n", "[Options]\r\nLogo=1\r\nBootGUI=1\r\nLogo=1\r\n"},
        {"a Logo= elsewhere or commented out is none",
         "[Paths]\r\nLogo=0\r\n[Options]\r\n;Logo=0\r\nBootGUI=1\r\n[Other]\r\nLogo=0\r\n", false,
         "[Paths]\r\nLogo=0\r\n[Options]\r\n;Logo=0\r\nBootGUI=1\r\nLogo=0\r\n[Other]\r\nLogo=0\r\n",
         "[Paths]\r\nLogo=0\r\n[Options]\r\n;Logo=0\r\nBootGUI=1\r\n[Other]\r\nLogo=0\r\n"},
        {"no [Options]: made at the end", "[Paths]\r\nWinDir=C:\\WINDOWS\r\n", false,
         "[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nLogo=0\r\n", "[Paths]\r\nWinDir=C:\\WINDOWS\r\n"},
        {"an empty [Options] at the end without a line end", "[Paths]\r\nWinDir=C:\\W\r\n[Options]", false,
         "[Paths]\r\nWinDir=C:\\W\r\n[Options]\r\nLogo=0", "[Paths]\r\nWinDir=C:\\W\r\n[Options]"},
        {"LF lines stay LF", "[Options]\nBootGUI=1\n;pad\n", false, "[Options]\nBootGUI=1\nLogo=0\n;pad\n",
         "[Options]\nBootGUI=1\n;pad\n"},
        {"a DOS end-of-file mark stays last", "[Paths]\r\nWinDir=C:\\W\r\n\x1a", false,
         "[Paths]\r\nWinDir=C:\\W\r\n[Options]\r\nLogo=0\r\n\x1a", "[Paths]\r\nWinDir=C:\\W\r\n\x1a"},
        {"any other value is on", "[Options]\r\nLogo=no\r\n", false, "[Options]\r\nLogo=0\r\n", "[Options]\r\nLogo=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(startupScreenOff(c.before), c.off);
        EXPECT_EQ(withStartupScreen(c.before, false), c.turnedOff);
        EXPECT_EQ(withStartupScreen(c.before, true), c.turnedOn);
        // Reading the expected texts back ties the reader to the writer: a line put where the
        // reader does not look would fail here.
        EXPECT_TRUE(startupScreenOff(c.turnedOff));
        EXPECT_FALSE(startupScreenOff(c.turnedOn));
    }
    // Windows' padding keeps the file over 1024 bytes, and a change never takes from it.
    ASSERT_GT(padded.size(), 1024u);
    // Off adds "Logo=0\r\n", 8 bytes; on again only turns the 0 into 1, so the added line stays
    // and the size is 8 over the original.
    EXPECT_EQ(withStartupScreen(withStartupScreen(padded, false), true).size(), padded.size() + 8);
}

TEST(MsDosSys, WinVerNamesTheVersion) {
    struct Case {
        const char* winVer;
        const char* name;
    };
    // An empty name means the version is not recognised. 950 and 0950 give the same name, and 4.10
    // needs no build number, but a trailing letter or an empty part between dots spoils the match.
    const std::vector<Case> cases = {
        {"4.00.950", "Windows 95"},     {"4.00.0950", "Windows 95"},  {"4.00.1111", "Windows 95 OSR2"},
        {"4.03.1214", "Windows 95 OSR2"}, {"4.10.1998", "Windows 98"}, {"4.10.2222", "Windows 98 SE"},
        {"4.10", "Windows 98"},         {"4.90.3000", "Windows ME"},  {"5.00.2195", ""},
        {"4.20.1", ""},                 {"4.10.2222 A", ""},          {"", ""},
        {"four", ""},                   {"4..10", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versionName(c.winVer), c.name) << c.winVer;
        // The value comes back as written even when it has no name, so an unknown version can
        // still be shown.
        EXPECT_EQ(winVerOf("[Options]\r\nWinVer=" + std::string(c.winVer) + "\r\n"), c.winVer);
    }
    EXPECT_EQ(versionText({"Windows 98 SE", "4.10.2222"}), "Windows 98 SE (WinVer=4.10.2222)");
    EXPECT_EQ(versionText({"Windows 95", ""}), "Windows 95 (by its files)");
    // The escape byte is shown as <1B>, so text from the file cannot send control sequences to a
    // terminal; the printable rest stays as it is.
    EXPECT_EQ(versionText({"", "5.0\x1b[1m"}), "unknown (WinVer=5.0<1B>[1m)");
    EXPECT_EQ(versionText({"", ""}), "unknown");
}

}  // namespace
}  // namespace vistrel::finder
