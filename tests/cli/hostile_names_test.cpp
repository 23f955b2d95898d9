// Names from disks, archives and settings that would act on a terminal or
// split a line, and settings that cannot be read, against the exact words
// vistrel prints: on a terminal escaped as <HH>, in JSON exact.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;

// A ZIP file of stored entries, written byte for byte, so that a test says
// exactly what each name holds and whether it is marked as UTF-8.
struct ZipEntry {
    // The name goes into the archive byte for byte, so it may hold control characters or bytes
    // that are wrong for the encoding that utf8 claims.
    std::string name, bytes;
    // Sets flag 0x800 in both headers of the entry, which declares the name to be UTF-8. With
    // false the flag is clear and a reader is left to take the name as code page 437.
    bool utf8 = true;
};

// Takes the lowest byte first, as ZIP stores its numbers: 0x800 in size 2 gives the bytes 00 08.
// The size may be 4 at most, since a shift by 32 bits or more is undefined for this type. Higher
// bytes that do not fit in size are dropped.
std::string littleEndian(std::uint32_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// The CRC-32 that ZIP readers check, worked out bit by bit without a table. A wrong value would
// make each entry look damaged, and the tests would then see that error instead of the one about
// names.
std::uint32_t crc32(const std::string& bytes) {
    // Starting from all ones makes leading zero bytes count. For empty input the loop does not run
    // and the final inversion gives 0, the right sum for an empty entry.
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The bracket with the minus is all ones when the lowest bit is set and 0 when it is not,
        // so the polynomial is mixed in just when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Builds two strings in one pass: body takes each local header with its name and bytes, directory
// takes the matching central record. They are joined at the end, because the directory has to
// follow all entries.
std::string zipOf(const std::vector<ZipEntry>& entries) {
    std::string body, directory;
    for (const ZipEntry& e : entries) {
        // The 24 bytes that both headers share, in the order ZIP wants: flags, method 0 for
        // stored, time and date, checksum, packed size, full size, name length and extra length.
        // Stored bytes are not compressed, so the two sizes are the same.
        const std::string common = littleEndian(e.utf8 ? 0x800 : 0, 2) + littleEndian(0, 2) + littleEndian(0, 4) +
                                   littleEndian(crc32(e.bytes), 4) + littleEndian(std::uint32_t(e.bytes.size()), 4) +
                                   littleEndian(std::uint32_t(e.bytes.size()), 4) +
                                   littleEndian(std::uint32_t(e.name.size()), 2) + littleEndian(0, 2);
        // This has to come before body grows: body.size() is at this moment the offset where the
        // entry's local header will start. For the first entry that is 0. Appending to body first
        // would point each record past its own header.
        directory += "PK\x01\x02" + littleEndian(20, 2) + littleEndian(20, 2) + common + littleEndian(0, 2) +
                     littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 4) +
                     littleEndian(std::uint32_t(body.size()), 4) + e.name;
        body += "PK\x03\x04" + littleEndian(20, 2) + common + e.name + e.bytes;
    }
    // The end record tells a reader how many entries there are, how long the directory is and
    // where it starts, which is just behind body. The count is written twice, for this disk and
    // for the whole archive, and the last two bytes say that no archive comment follows.
    return body + directory + "PK\x05\x06" + littleEndian(0, 4) + littleEndian(std::uint32_t(entries.size()), 2) +
           littleEndian(std::uint32_t(entries.size()), 2) + littleEndian(std::uint32_t(directory.size()), 4) +
           littleEndian(std::uint32_t(body.size()), 4) + littleEndian(0, 2);
}

// One run of the program and all it must answer. Both args and the expected texts may write ROOT/
// for the test drive's folder, whose path is known only once the case runs.
struct Case {
    const char* name;
    // Fills the drive before the program starts. It may be left empty, as for a command that fails
    // on its arguments alone.
    std::function<void(TestDrive&)> before;
    std::vector<std::string> args;
    int status;
    std::string out, err;
};

// Gives each case a drive of its own, so nothing that one case imports, moves or installs can
// change the names or the output of the next.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrive drive;
        if (c.before) c.before(drive);
        std::vector<std::string> args = c.args;
        // Only an argument that begins with ROOT/ is turned into a path; substr(5) cuts off just
        // those five characters. The work is done on a copy, since the cases are const.
        for (std::string& arg : args)
            if (arg.starts_with("ROOT/")) arg = (drive.root() / arg.substr(5)).string();
        const ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), args);
        // Replaces ROOT/ wherever it stands, not just at the start, because a report names the
        // archive once for each screen and each skipped entry. The search begins again after each
        // replacement until none is left.
        const auto rooted = [&](std::string text) {
            for (std::size_t at; (at = text.find("ROOT/")) != std::string::npos;)
                text.replace(at, 5, drive.root().string() + "/");
            return text;
        };
        // These checks do not stop the test, so a wrong status still shows how both outputs
        // differ, and the later cases still run.
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, rooted(c.out));
        EXPECT_EQ(run.err, rooted(c.err));
    }
}

// Folders on disk whose names came from elsewhere: ESC sequences, a line
// break, a bell, and a Latin-1 byte that is no UTF-8.
void hostileLibrary(TestDrive& drive) {
    drive.screen(drive.lib("Sun\x1b[31m/logo.sys"), 1);
    drive.group("G\x07");
    // The set lies inside the group whose name holds the bell, so its full name carries two
    // control characters, one on each side of the slash.
    drive.screen(drive.lib("G\x07/Two\nLines/logow.sys"), 2);
    // In UTF-8 the byte E9 would open a sequence of three bytes, but a slash follows it, so it
    // cannot be decoded.
    drive.screen(drive.lib("Caf\xe9/logos.sys"), 3);
}

TEST(HostileNames, ListAndItsJson) {
    runCases({
        {"list", hostileLibrary, {"list"}, 0,
         "G<07>               group\n"
         "G<07>/Two<0A>Lines  logow.sys\n"
         "Caf<E9>             logos.sys\n"
         "Sun<1B>[31m         logo.sys\n",
         ""},
        {"list --json", hostileLibrary, {"list", "--json"}, 0,
         "[\n"
         "  {\"name\": \"G\\u0007\", \"kind\": \"group\"},\n"
         "  {\"name\": \"G\\u0007/Two\\u000aLines\", \"kind\": \"set\", \"screens\": "
         "[{\"file\": \"logow.sys\", \"showable\": true, \"problems\": []}]},\n"
         "  {\"name\": \"Caf\xef\xbf\xbd\", \"kind\": \"set\", \"screens\": "
         "[{\"file\": \"logos.sys\", \"showable\": true, \"problems\": []}]},\n"
         "  {\"name\": \"Sun\\u001b[31m\", \"kind\": \"set\", \"screens\": "
         "[{\"file\": \"logo.sys\", \"showable\": true, \"problems\": []}]}\n"
         "]\n",
         ""},
        {"leave-out and move", [](TestDrive& drive) {
             hostileLibrary(drive);
             // The group the set is moved into. The command line names the set by its raw bytes;
             // only the answer is escaped.
             drive.group("H");
         },
         {"move", "G\x07/Two\nLines", "H"}, 0, "Moved G<07>/Two<0A>Lines into H\n", ""},
        {"a name typed with controls", {}, {"install", "a\x1b[2J/b/c"}, 2, "",
         "vistrel install: 'a<1B>[2J/b/c' is no set name: a name, or Group/Set for a set in a group\n"
         "Try 'vistrel install --help'.\n"},
        {"check", [](TestDrive& drive) { drive.file(drive.root() / "x\x1b[2J.bmp", "not a picture"); },
         {"check", "ROOT/x\x1b[2J.bmp"}, 1, "ROOT/x<1B>[2J.bmp: Windows cannot show it: not a Windows bitmap\n", ""},
    });
}

TEST(HostileNames, HistoryOfSetsWithHostileNames) {
    TestDrive drive;
    hostileLibrary(drive);
    drive.screen(drive.lib("Originals/logo.sys"), 4);
    // History can list only what was installed, so a failed install ends the test here. The order
    // matters as well: the list is expected with the later install first.
    for (const std::string set : {"Sun\x1b[31m", "G\x07/Two\nLines"})
        ASSERT_EQ(runProgram(drive, VISTREL_CLI, drive.library(), std::vector<std::string>{"install", set}).status, 0);
    const ProgramRun text = runProgram(drive, VISTREL_CLI, drive.library(), std::vector<std::string>{"history"});
    EXPECT_EQ(text.status, 0) << text.err;
    std::vector<std::string> lines;
    // Splits at each line break and drops the first 21 characters, which change with the clock. A
    // line break printed raw from the name Two\nLines would make one more line here, and the
    // comparison would fail.
    for (std::size_t start = 0, end; (end = text.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.out.substr(start + 21, end - start - 21));  // after the time
    EXPECT_EQ(lines, (std::vector<std::string>{"vistrel install  G<07>/Two<0A>Lines", "vistrel install  Sun<1B>[31m"}))
        << text.out;
    const ProgramRun json = runProgram(drive, VISTREL_CLI, drive.library(), std::vector<std::string>{"history", "--json"});
    EXPECT_NE(json.out.find("\"set\": \"G\\u0007/Two\\u000aLines\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"set\": \"Sun\\u001b[31m\""), std::string::npos) << json.out;
}

TEST(HostileNames, ImportReportAndItsJson) {
    const std::string screen = TestDrive::screenBytes(1);
    // Two names with control characters, two with bytes beyond ASCII and one file that is no
    // screen. All the screens have the same bytes, so any difference in the report comes from the
    // names.
    const std::string zip = zipOf({{"Sun\x1b[31m/logo.sys", screen},
                                   {"Two\nLines/logow.sys", screen},
                                   {"Bad\xff/logo.sys", screen},  // marked as UTF-8, and not
                                   {"Caf\x82/logos.sys", screen, false},  // code page 437: é
                                   {"notes\x07.txt", "x"}});
    const auto packed = [&](TestDrive& drive) { drive.file(drive.root() / "pack.zip", zip); };
    // A made folder gets a cleaned name, with one underscore for each control character, while the
    // source beside it keeps the name from the archive, escaped. Skipped entries do not spoil the
    // status: it stays 0 as long as other screens come in.
    runCases({
        {"text", packed, {"import", "ROOT/pack.zip"}, 0,
         "Made the set C:\\Vistrel\\Sun_[31m\n"
         "  logo.sys: copied from ROOT/pack.zip: Sun<1B>[31m/logo.sys\n"
         "Made the set C:\\Vistrel\\Two_Lines\n"
         "  logow.sys: copied from ROOT/pack.zip: Two<0A>Lines/logow.sys\n"
         "Made the set C:\\Vistrel\\Caf\xc3\xa9\n"
         "  logos.sys: copied from ROOT/pack.zip: Caf\xc3\xa9/logos.sys\n"
         "Skipped ROOT/pack.zip: Bad<FF>/logo.sys: a name that is not valid UTF-8, though the archive says it is\n"
         "Skipped ROOT/pack.zip: notes<07>.txt: not a screen\n",
         ""},
        {"JSON", packed, {"import", "--dry-run", "--json", "ROOT/pack.zip"}, 0,
         "{\"dry_run\": true, \"sets\": ["
         "{\"name\": \"Sun_[31m\", \"set\": \"Sun_[31m\", \"folder\": \"C:\\\\Vistrel\\\\Sun_[31m\", \"screens\": "
         "[{\"file\": \"logo.sys\", \"from\": \"ROOT/pack.zip: Sun\\u001b[31m/logo.sys\", \"converted\": false}]}, "
         "{\"name\": \"Two_Lines\", \"set\": \"Two_Lines\", \"folder\": \"C:\\\\Vistrel\\\\Two_Lines\", \"screens\": "
         "[{\"file\": \"logow.sys\", \"from\": \"ROOT/pack.zip: Two\\u000aLines/logow.sys\", \"converted\": false}]}, "
         "{\"name\": \"Caf\xc3\xa9\", \"set\": \"Caf\xc3\xa9\", \"folder\": \"C:\\\\Vistrel\\\\Caf\xc3\xa9\", \"screens\": "
         "[{\"file\": \"logos.sys\", \"from\": \"ROOT/pack.zip: Caf\xc3\xa9/logos.sys\", \"converted\": false}]}], "
         "\"skipped\": ["
         "{\"file\": \"ROOT/pack.zip: Bad\xef\xbf\xbd/logo.sys\", "
         "\"reason\": \"a name that is not valid UTF-8, though the archive says it is\"}, "
         "{\"file\": \"ROOT/pack.zip: notes\\u0007.txt\", \"reason\": \"not a screen\"}], \"problems\": []}\n",
         ""},
        {"into a library off drive C:, named by its Linux path",
         [&](TestDrive& drive) {
             packed(drive);
             // The shelf lies beside the pack and not under drive C:, so the report has no Windows
             // path to give and is expected to show the Linux one.
             drive.folder(drive.root() / "shelf");
         },
         {"--library", "ROOT/shelf", "import", "--dry-run", "ROOT/pack.zip"}, 0,
         "Would make the set ROOT/shelf/Sun_[31m\n"
         "  logo.sys: copied from ROOT/pack.zip: Sun<1B>[31m/logo.sys\n"
         "Would make the set ROOT/shelf/Two_Lines\n"
         "  logow.sys: copied from ROOT/pack.zip: Two<0A>Lines/logow.sys\n"
         "Would make the set ROOT/shelf/Caf\xc3\xa9\n"
         "  logos.sys: copied from ROOT/pack.zip: Caf\xc3\xa9/logos.sys\n"
         "Skipped ROOT/pack.zip: Bad<FF>/logo.sys: a name that is not valid UTF-8, though the archive says it is\n"
         "Skipped ROOT/pack.zip: notes<07>.txt: not a screen\n",
         ""},
        {"into a group that is not there, named by its Linux path",
         [&](TestDrive& drive) {
             packed(drive);
             // The library itself exists, but no group is made in it, so the missing Nature is the
             // one thing that can stop this import.
             drive.folder(drive.root() / "shelf");
         },
         {"--library", "ROOT/shelf", "import", "--group", "Nature", "ROOT/pack.zip"}, 1, "",
         "vistrel import: ROOT/shelf/Nature: there is no such group in the library\n"},
    });
}

// With -mhe=on the list of entries is encrypted along with their bytes. No entry can then be named
// as skipped, so one message has to speak for the archive as a whole.
TEST(HostileNames, An7zWhoseListIsEncryptedIsSaidToBeEncrypted) {
    if (!stdfs::exists("/usr/bin/7zz")) GTEST_SKIP() << "7zz (Debian's 7zip) is needed to make an encrypted 7-Zip archive";
    TestDrive drive;
    drive.screen(drive.root() / "stage" / "Sun" / "logo.sys", 1);
    // Run inside the stage folder, so that the archive holds the plain name Sun and not a path
    // from the test drive.
    const ProgramRun made = runCommand({"/usr/bin/7zz", "a", "-pSecret", "-mhe=on", (drive.root() / "secret.7z").string(), "Sun"},
                                       drive.root() / "stage");
    // Without a finished archive the import would fail for another reason, so the test stops here.
    ASSERT_EQ(made.status, 0) << made.err;
    const ProgramRun run = runProgram(drive, VISTREL_CLI, drive.library(), {"import", (drive.root() / "secret.7z").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vistrel import: " + (drive.root() / "secret.7z").string() +
                           ": nothing was imported, it is encrypted, even its list of entries, and Vistrel asks for no "
                           "password\n");
}

// A logo.ini that cannot be read is said so, once, by each command that
// goes on without it; the commands that change it say why they cannot.
TEST(HostileNames, ASettingsFileThatCannotBeRead) {
    // A folder stands where the file should be: the name exists but cannot be read as settings.
    // The list also shows it as a set with no screens, since it is a folder in the library.
    const auto folder = [](TestDrive& drive) {
        drive.folder(drive.lib("logo.ini"));
        drive.screen(drive.lib("Sun/logo.sys"), 1);
        drive.group("G");
    };
    // The size is 67108864 bytes and one more, the first that is over 64 MB. The file starts with
    // a well-formed mark for Sun, so a reader that took just the beginning would show Sun as left
    // out, and the test would notice.
    const auto huge = [](TestDrive& drive) {
        drive.file(drive.lib("logo.ini"), "[Left Out of Random]\nSun\\=1\n");
        stdfs::resize_file(drive.lib("logo.ini"), (64u << 20) + 1);
        drive.screen(drive.lib("Sun/logo.sys"), 1);
    };
    // The shared part of the message only. Each case puts its own command's name in front, as the
    // program does.
    const std::string asFolder =
        "The settings file C:\\Vistrel\\logo.ini cannot be read, so its settings are not used: it is a folder.\n";
    const std::string tooLarge =
        "The settings file C:\\Vistrel\\logo.ini cannot be read, so its settings are not used: it is larger than any "
        "settings file Vistrel reads (over 64 MB).\n";
    runCases({
        {"list, a folder", folder, {"list"}, 0,
         "G         group\nSun       logo.sys\nlogo.ini  no screens\n", "vistrel list: " + asFolder},
        // Sun is not shown as left out: the mark is in what cannot be read.
        {"list, too large", huge, {"list"}, 0, "Sun  logo.sys\n", "vistrel list: " + tooLarge},
        {"randomize status", huge, {"randomize", "status"}, 0,
         "Random sets at log-on: off\nDraw: any set each time\n", "vistrel randomize: " + tooLarge},
        {"move", folder, {"move", "Sun", "G"}, 0, "Moved Sun into G\n", "vistrel move: " + asFolder},
        // An install goes ahead on the settings it can read, and says which it cannot, once.
        {"random, too large",
         [](TestDrive& drive) {
             drive.file(drive.lib("logo.ini"), "[Left Out of Random]\nSun\\=1\n");
             stdfs::resize_file(drive.lib("logo.ini"), (64u << 20) + 1);
             // Sun is the only set, so the draw can end in one way only. It is drawn although the
             // file marks it as left out, because that mark cannot be read.
             for (const char* name : {"logo.sys", "logow.sys", "logos.sys"}) drive.screen(drive.lib("Sun") / name, 1);
         },
         {"random"}, 0, "Installed the screens of Sun\n",
         "vistrel random: " + tooLarge + "vistrel random: Your current screen settings were saved as your original set.\n"},
        {"leave-out", huge, {"leave-out", "Sun"}, 1, "",
         "vistrel leave-out: The mark could not be saved.\n"
         "  read C:\\Vistrel\\logo.ini: it is larger than any settings file Vistrel reads (over 64 MB)\n"},
    });
}

}  // namespace
