/*
 * Tests the reading and writing of logo.ini at two levels. The ProfileFormat tests call
 * profileValue and withProfileValue on plain strings, with no file involved. The Settings tests go
 * through ReadIniValue, WriteIniValue and WriteIniValues on a TestDrive, then read the host file
 * back to compare it byte for byte or ask for the value again. In both, a value of std::nullopt
 * means that the key is to be removed.
 */
#include <gtest/gtest.h>

#include "library/Settings.h"
#include "platform/fs/ProfileFormat.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using vistrel::testing::TestDrive;

namespace {

// The program's path for the file the tests reach on the host as drive.lib("logo.ini").
const std::string kIni = "C:\\Vistrel\\logo.ini";

// Spaces around keys and values are dropped but those inside a value stay, and a lone carriage
// return ends a line too. The Background=1 under [Other] must not be found for [Colors].
TEST(ProfileFormat, ReadsNamesWithoutRegardToCaseWhateverTheLineEnds) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::string text = std::string("; comment") + eol + "[Other]" + eol + "Background=1" + eol + "[colors]" + eol +
                           "  BACKGROUND = 255 " + eol + "Image=C:\\a b\\x.bmp" + eol;
        EXPECT_EQ(fs::profileValue(text, "Colors", "Background"), "255") << "eol " << int(eol[0]);
        EXPECT_EQ(fs::profileValue(text, "COLORS", "image"), "C:\\a b\\x.bmp");
        EXPECT_EQ(fs::profileValue(text, "Colors", "Labels"), std::nullopt);
        EXPECT_EQ(fs::profileValue(text, "Missing", "Background"), std::nullopt);
    }
}

// A replaced value stays on its line. A new key goes after the section's last key, before the
// blank line that follows, and takes over the file's \r\n line ends.
TEST(ProfileFormat, WritingKeepsEveryOtherLineAsItWas) {
    const std::string text = "; my colours\r\n[Colors]\r\nHeadings=255\r\nImage=C:\\x.gif\r\n\r\n[Extra]\r\nkey=v\r\n";
    EXPECT_EQ(fs::withProfileValue(text, "colors", "IMAGE", std::nullopt),
              "; my colours\r\n[Colors]\r\nHeadings=255\r\n\r\n[Extra]\r\nkey=v\r\n");
    EXPECT_EQ(fs::withProfileValue(text, "Colors", "Headings", "65280"),
              "; my colours\r\n[Colors]\r\nHeadings=65280\r\nImage=C:\\x.gif\r\n\r\n[Extra]\r\nkey=v\r\n");
    EXPECT_EQ(fs::withProfileValue(text, "Colors", "Labels", "7"),
              "; my colours\r\n[Colors]\r\nHeadings=255\r\nImage=C:\\x.gif\r\nLabels=7\r\n\r\n[Extra]\r\nkey=v\r\n");
    // Empty text gets the section as well, with plain \n line ends.
    EXPECT_EQ(fs::withProfileValue("", "Colors", "Labels", "7"), "[Colors]\nLabels=7\n");
    // A last line without a line end gets one before the new section is added. An empty string is
    // stored as "Labels=", unlike std::nullopt, which removes the key.
    EXPECT_EQ(fs::withProfileValue("[A]\nx=1", "Colors", "Labels", ""), "[A]\nx=1\n[Colors]\nLabels=\n");
    // Removing a key that is not there changes nothing.
    EXPECT_EQ(fs::withProfileValue(text, "Colors", "Labels", std::nullopt), text);
}

// Writing leaves a single line for the key. If only the first were removed, the second would come
// to light as the key's value.
TEST(ProfileFormat, DuplicateKeysReadTheFirstAndAreAllReplaced) {
    const std::string text = "[Colors]\nLabels=1\nLabels=2\n";
    EXPECT_EQ(fs::profileValue(text, "Colors", "Labels"), "1");
    EXPECT_EQ(fs::withProfileValue(text, "Colors", "Labels", "3"), "[Colors]\nLabels=3\n");
    EXPECT_EQ(fs::withProfileValue(text, "Colors", "Labels", std::nullopt), "[Colors]\n");
}

// Reading from a file that does not exist gives an empty string, not an error.
TEST(Settings, FirstWriteCreatesTheFileWithTheOneKey) {
    TestDrive drive;
    EXPECT_EQ(ReadIniValue(drive.fs(), "Colors", "Headings", kIni), "");
    ASSERT_TRUE(WriteIniValue(drive.fs(), "Colors", "Headings", "255", kIni).ok());
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Colors]\nHeadings=255\n");
    EXPECT_EQ(ReadIniValue(drive.fs(), "Colors", "Headings", kIni), "255");
}

// The exclusion is made by the caller: WriteIniValue changes one key, so each choice takes two
// calls, one to remove and one to set.
TEST(Settings, BackgroundAndImageExcludeEachOther) {
    TestDrive drive;
    auto& fs = drive.fs();
    ASSERT_TRUE(WriteIniValue(fs, "Colors", "Image", "C:\\pic.bmp", kIni).ok());
    // Choosing a colour: the picture key goes, the colour key comes.
    ASSERT_TRUE(WriteIniValue(fs, "Colors", "Image", std::nullopt, kIni).ok());
    ASSERT_TRUE(WriteIniValue(fs, "Colors", "Background", "16711680", kIni).ok());
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Colors]\nBackground=16711680\n");
    ASSERT_TRUE(WriteIniValue(fs, "Colors", "Background", std::nullopt, kIni).ok());
    ASSERT_TRUE(WriteIniValue(fs, "Colors", "Image", "C:\\pic.bmp", kIni).ok());
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Colors]\nImage=C:\\pic.bmp\n");
}

// Runs three changes on five kinds of file, each on a fresh drive so that no result carries over.
// The comments, the other section and the \r\n line ends must survive every one.
TEST(Settings, AnExistingFileOfAnyKindIsUpdatedInPlace) {
    const std::string before = "; mine\r\n[Colors]\r\nHeadings=255\r\nImage=C:\\x.gif\r\n[Other]\r\nkey=v\r\n";
    struct Change {
        std::string name;
        std::vector<IniChange> changes;
        std::string after;
    };
    const Change changes[] = {
        {"a set", {{"Labels", "7"}},
         "; mine\r\n[Colors]\r\nHeadings=255\r\nImage=C:\\x.gif\r\nLabels=7\r\n[Other]\r\nkey=v\r\n"},
        {"a removal", {{"Image", std::nullopt}}, "; mine\r\n[Colors]\r\nHeadings=255\r\n[Other]\r\nkey=v\r\n"},
        {"both at once", {{"Image", std::nullopt}, {"Background", "12"}},
         "; mine\r\n[Colors]\r\nHeadings=255\r\nBackground=12\r\n[Other]\r\nkey=v\r\n"},
    };
    struct Kind {
        std::string name;
        fs::Attributes attributes;
    };
    const Kind kinds[] = {{"plain", {}},
                          {"hidden", {.hidden = true}},
                          {"system", {.system = true}},
                          {"hidden system", {.hidden = true, .system = true}},
                          {"read-only", {.readOnly = true}}};
    for (const Kind& kind : kinds) {
        for (const Change& change : changes) {
            SCOPED_TRACE(kind.name + " file, " + change.name);
            TestDrive drive;
            drive.file(drive.lib("logo.ini"), before);
            // Where the host cannot store an attribute, the skip ends the whole test, not just
            // this round.
            if (auto made = drive.fs().setAttributes(kIni, kind.attributes); !made)
                GTEST_SKIP() << made.error().message();
            ASSERT_TRUE(WriteIniValues(drive.fs(), "Colors", change.changes, kIni).ok());
            EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), change.after);
            // Read again after the write: the file must keep its attributes, and being read-only
            // must not stop the change.
            auto kept = drive.fs().attributes(kIni);
            ASSERT_TRUE(kept.ok());
            EXPECT_EQ(kept->hidden, kind.attributes.hidden);
            EXPECT_EQ(kept->system, kind.attributes.system);
            EXPECT_EQ(kept->readOnly, kind.attributes.readOnly);
        }
    }
}

// The removal of Image is valid and comes first in the list, yet it must not reach the file when a
// later change is refused.
TEST(Settings, ChangesTogetherAreWrittenTogetherOrNotAtAll) {
    TestDrive drive;
    drive.file(drive.lib("logo.ini"), "[Colors]\nImage=C:\\x.gif\n");
    // The second value cannot be stored: neither is.
    auto refused = WriteIniValues(drive.fs(), "Colors", {{"Image", std::nullopt}, {"Background", "1\n"}}, kIni);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Colors]\nImage=C:\\x.gif\n");
}

TEST(Settings, LongValuesAreCutAndLineBreaksRefused) {
    TestDrive drive;
    const std::string long300(300, 'x');
    ASSERT_TRUE(WriteIniValue(drive.fs(), "Colors", "Image", long300, kIni).ok());
    // The round trip returns the first 254 of the 300 characters, without an error.
    EXPECT_EQ(ReadIniValue(drive.fs(), "Colors", "Image", kIni), std::string(254, 'x'));

    // Stored as it is, this value would put a second line in the file that reads as a Background
    // key of its own. The last check makes sure that no such key appeared.
    auto refused = WriteIniValue(drive.fs(), "Colors", "Labels", "1\nBackground=255", kIni);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "write setting C:\\Vistrel\\logo.ini: the value of Labels holds a line break");
    EXPECT_EQ(ReadIniValue(drive.fs(), "Colors", "Background", kIni), "");
}

// Zero counts as no colour, so black cannot be given this way. A leading space is allowed, while
// 99999999 lies above the largest 24-bit colour, 16777215.
TEST(Settings, ColourValues) {
    struct Case {
        const char* text;
        std::optional<unsigned> colour;
    };
    const Case cases[] = {{"255", 255u},       {"65280", 65280u}, {"16711680", 16711680u}, {"0", std::nullopt},
                          {"", std::nullopt},  {"-5", std::nullopt}, {"red", std::nullopt},  {" 12", 12u},
                          {"99999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(colourValue(c.text), c.colour) << "'" << c.text << "'";
}

// With the backslash in place a file name can be appended directly.
TEST(Settings, WindowsDirectoryEndsInABackslash) {
    TestDrive drive;
    EXPECT_EQ(GetWindowsDir(drive.fs()), "C:\\WINDOWS\\");
}

}  // namespace
