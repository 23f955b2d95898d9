// vistrel import on packs the tests make themselves with bsdtar: sets in
// folders and at the top, pictures converted, names made free and readable,
// and the safety of reading any archive: nothing outside the library, no
// link followed, bombs and damage bounded, encrypted entries skipped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <map>

#include "assets/art/SampleScreen.h"
#include "library/ScreenCheck.h"
#include "platform/process/Owner.h"
#include "tests/fixtures/Command.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Makes a picture that needs conversion before it can be a screen. The same size gives the same
// pixels each time, with nothing read from disk.
std::string png(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // The colours come from the position and wrap at 256, so any width and height will do: the
    // pixel at x 300, y 10 gets red 44, green 10 and blue 184.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and has to be open for writing before the save; otherwise the
    // PNG would have nowhere to go.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The tests share one course: stage files, pack them, take library() as it was, run vistrel, and
// compare library() with the old state plus what should be new. Each test gets its own fixture and
// so its own drive.
class Import : public ::testing::Test {
public:
    // Files of a pack to be, in a folder of their own outside the library.
    stdfs::path stage(const Files& files) {
        // The number goes up with each call, so two packs made in one test are staged in stage1
        // and stage2 and their files never mix.
        const stdfs::path folder = drive.root() / ("stage" + std::to_string(++staged_));
        // Made even when files is empty, as for the bomb, whose members are added by the test
        // afterwards.
        drive.folder(folder);
        for (const auto& [name, content] : files) drive.file(folder / name, content);
        return folder;
    }

    // bsdtar run in folder; the pack it wrote.
    stdfs::path pack(const std::string& name, const stdfs::path& folder, std::vector<std::string> options,
                     std::vector<std::string> members) {
        const stdfs::path out = drive.root() / name;
        // The format comes from the options, not from the ending of the name; with no format
        // given, bsdtar writes a tar. Options have to stand before the members.
        std::vector<std::string> argv{"/usr/bin/bsdtar", "-c", "-f", out.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), members.begin(), members.end());
        // Running in folder keeps the stored names relative, such as Moon/logo.png. The UTF-8
        // locale lets bsdtar understand names beyond ASCII, which it needs in order to write them
        // in code page 437.
        const ProgramRun run = runCommand(argv, folder, {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
        EXPECT_EQ(run.status, 0) << run.err;
        return out;
    }

    // Puts the command first, so that a test gives only the options and sources, in whatever order
    // it wants to try.
    ProgramRun vistrel(std::vector<std::string> args) {
        args.insert(args.begin(), "import");
        return runProgram(drive, VISTREL_CLI, drive.library(), args);
    }

    // The library as text: each folder, each screen by its seed, a screen
    // Windows can show made by conversion, or other bytes by their size.
    Files library() const {
        Files seen;
        // Goes into hidden folders too, so leftovers of an import show up in the comparison like
        // any other file.
        for (const auto& entry : stdfs::recursive_directory_iterator(drive.library())) {
            const std::string path = entry.path().lexically_relative(drive.library()).generic_string();
            if (entry.is_directory()) {
                seen[path] = "folder";
                continue;
            }
            const std::string bytes = TestDrive::read(entry.path());
            seen[path] = std::to_string(bytes.size()) + " bytes";
            // Seeds 1 to 9 are the ones known here, so tests have to stay within them. A screen
            // from a higher seed would not be recognised as a copy.
            for (unsigned seed = 1; seed < 10; ++seed)
                if (bytes == TestDrive::screenBytes(seed)) seen[path] = "screen " + std::to_string(seed);
            // Asked only when no seed matched. That is how a test tells an exact copy from a
            // conversion: a copy has the bytes of a seed, while converted bytes are new but still
            // showable.
            if (seen[path].ends_with("bytes") && checkScreen(bytes, bytes.size()).showable()) seen[path] = "converted";
        }
        return seen;
    }

    // Adds or replaces paths and never removes one. Comparing with plus(before, ...) therefore
    // also proves that nothing old was lost or altered and that nothing unexpected was made.
    static Files plus(Files files, const Files& more) {
        for (const auto& [path, what] : more) files[path] = what;
        return files;
    }

    TestDrive drive;

private:
    int staged_ = 0;
};

// The screen files are expected in lower case, logo.sys for LOGO.SYS, while the set's folder keeps
// its own spelling, SUNSET. The picture becomes logo.sys because its name without the ending is
// logo.
TEST_F(Import, SetsInFoldersOfAZipCopiedOrConverted) {
    const stdfs::path folder = stage({{"SUNSET/LOGO.SYS", TestDrive::screenBytes(1)},
                                      {"SUNSET/LOGOW.SYS", TestDrive::screenBytes(2)},
                                      {"Moon/logo.png", png(400, 300)},
                                      {"Moon/Read Me.txt", "hello"},
                                      {"README.TXT", "pack"}});
    const stdfs::path zip = pack("pack.zip", folder, {"--format", "zip"}, {"SUNSET", "Moon", "README.TXT"});
    // Has to be taken before vistrel runs. The stage folder and the pack lie outside the library
    // and do not appear in it.
    const Files before = library();
    const ProgramRun run = vistrel({zip.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(library(), plus(before, {{"SUNSET", "folder"}, {"SUNSET/logo.sys", "screen 1"}, {"SUNSET/logow.sys", "screen 2"},
                                       {"Moon", "folder"}, {"Moon/logo.sys", "converted"}}));
    // Each report line names the archive first and then the entry inside it. The lines are looked
    // for one by one, so this test does not fix their order.
    const std::string shown = zip.string() + ": ";
    for (const std::string& line : std::vector<std::string>
         {"Made the set C:\\Vistrel\\SUNSET\n", "  logo.sys: copied from " + shown + "SUNSET/LOGO.SYS\n",
          "  logow.sys: copied from " + shown + "SUNSET/LOGOW.SYS\n", "Made the set C:\\Vistrel\\Moon\n",
          "  logo.sys: converted from " + shown + "Moon/logo.png\n",
          "Skipped " + shown + "Moon/Read Me.txt: not a screen\n", "Skipped " + shown + "README.TXT: not a screen\n"})
        EXPECT_TRUE(contains(run.out, line)) << line << "\nin:\n" << run.out;
}

// With no folder in the archive to name the set, the archive's own name without .7z is used, with
// its space kept. All three files end up in that one set, the bitmap after conversion.
TEST_F(Import, ScreensAtTheTopOfA7zMakeOneSetNamedAfterIt) {
    const stdfs::path folder = stage({{"logo.sys", TestDrive::screenBytes(3)},
                                      {"LOGOW.SYS", TestDrive::screenBytes(4)},
                                      {"logos.bmp", art::sampleScreenBmp(5, 640, 480)}});
    const stdfs::path archive = pack("Retro Pack.7z", folder, {"--format", "7zip"}, {"logo.sys", "LOGOW.SYS", "logos.bmp"});
    const Files before = library();
    const ProgramRun run = vistrel({archive.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(library(), plus(before, {{"Retro Pack", "folder"}, {"Retro Pack/logo.sys", "screen 3"},
                                       {"Retro Pack/logow.sys", "screen 4"}, {"Retro Pack/logos.sys", "converted"}}));
}

TEST_F(Import, NamesThatReachOutAndLinksAreNeverFollowed) {
    const stdfs::path folder = stage({{"Set/logo.sys", TestDrive::screenBytes(1)}});
    drive.file(drive.root() / "escape.sys", TestDrive::screenBytes(2));  // ../escape.sys from the stage
    drive.file(drive.root() / "abs" / "logos.sys", TestDrive::screenBytes(3));
    // The link has the name of a screen, so it would be a candidate if its name alone counted.
    // bsdtar stores it as a link, not as the file it points to.
    stdfs::create_symlink("/etc/passwd", folder / "Set" / "logow.sys");
    // With -P bsdtar keeps the leading slash of the absolute name, which it would otherwise strip.
    // The archive then really holds the names that the test is about.
    const stdfs::path tar = pack("unsafe.tar", folder, {"-P"},
                                 {"Set/logo.sys", "Set/logow.sys", "../escape.sys", (drive.root() / "abs" / "logos.sys").string()});
    // The files that were packed must go before the import. If one exists afterwards, the import
    // has written it.
    stdfs::remove(drive.root() / "escape.sys");
    stdfs::remove_all(drive.root() / "abs");
    const Files before = library();

    const ProgramRun run = vistrel({tar.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(library(), plus(before, {{"Set", "folder"}, {"Set/logo.sys", "screen 1"}}));
    // The places where ../escape.sys could land: beside the stage folder, or one level above the
    // library on the drive. The absolute name would bring back the abs folder.
    EXPECT_FALSE(stdfs::exists(drive.root() / "escape.sys"));
    EXPECT_FALSE(stdfs::exists(drive.drive() / "escape.sys"));
    EXPECT_FALSE(stdfs::exists(drive.root() / "abs"));
    const std::string shown = "Skipped " + tar.string() + ": ";
    for (const std::string& line : std::vector<std::string>{shown + "Set/logow.sys: a link, never followed\n",
                                    shown + "../escape.sys: a name that climbs out with \"..\", never followed\n",
                                    shown + (drive.root() / "abs" / "logos.sys").string() + ": an absolute name, never followed\n"})
        EXPECT_TRUE(contains(run.out, line)) << line << "\nin:\n" << run.out;
}

TEST_F(Import, ABombIsRefusedAndAHugeEntrySkippedBeforeAnythingIsWritten) {
    // Sparse files: their sizes are real to the archive, their bytes cost nothing.
    const stdfs::path bombFolder = stage({});
    std::vector<std::string> members;
    // Twenty entries of 60 MB make 1200 MB, over the limit of 1024 MB for one archive, while each
    // stays below the 64 MB allowed for a picture. Only the sum can cause the refusal.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "Set" + std::to_string(i) + "/logo.sys";
        // Creates the file, and its folder, because resize_file needs one that exists.
        drive.file(bombFolder / name);
        stdfs::resize_file(bombFolder / name, 60u << 20);
        members.push_back(name);
    }
    const stdfs::path bomb = pack("bomb.tar", bombFolder, {}, members);
    const stdfs::path bigFolder = stage({{"Big/logow.sys", TestDrive::screenBytes(2)}, {"Big/logo.sys", ""}});
    // One megabyte over the limit for a single picture but far below the limit for an archive, so
    // just this entry is skipped and logow.sys beside it still comes in.
    stdfs::resize_file(bigFolder / "Big" / "logo.sys", 65u << 20);
    const stdfs::path big = pack("big.tar", bigFolder, {}, {"Big"});
    const Files before = library();

    // Both archives go into one run to show that refusing the first does not stop the second. The
    // status is 1 all the same, since one source failed as a whole.
    const ProgramRun run = vistrel({bomb.string(), big.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vistrel import: " + bomb.string() + ": nothing was imported, it would expand to more than 1024 MB\n");
    EXPECT_TRUE(contains(run.out, "Skipped " + big.string() + ": Big/logo.sys: larger than any picture Vistrel reads (64 MB)\n"))
        << run.out;
    // None of the folders Set0 to Set19 may appear, not even empty.
    EXPECT_EQ(library(), plus(before, {{"Big", "folder"}, {"Big/logow.sys", "screen 2"}}));
}

// ZIP encryption covers the bytes of an entry but not its name, so the report can still say which
// screen was skipped.
TEST_F(Import, EncryptedEntriesAreSkippedWithoutAPassword) {
    const stdfs::path folder = stage({{"Secret/logo.sys", TestDrive::screenBytes(1)}});
    // The password is given on the command line, so bsdtar has no need to ask for one and the test
    // runs unattended.
    const stdfs::path zip =
        pack("secret.zip", folder, {"--format", "zip", "--options", "zip:encryption=zipcrypt", "--passphrase", "pw"}, {"Secret"});
    const Files before = library();
    const ProgramRun run = vistrel({zip.string()});
    // Skipping alone is no failure, but here no screen is left, so the run ends with 1 and says
    // that nothing was made.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Skipped " + zip.string() + ": Secret/logo.sys: encrypted\n");
    EXPECT_EQ(run.err, "vistrel import: no screens found to import; nothing was made\n");
    EXPECT_EQ(library(), before);
}

// Where a damaged archive stopped is said once, and no screen is said to be
// both reached and not: the one it stopped inside is named there alone, the
// ones after it are not reached.
TEST_F(Import, ADamagedZipImportsWhatWasReadWholeAndSaysOnceWhereItStopped) {
    // Good/LOGO.SYS is read and skipped before the damage: it is told once, for what it is.
    const stdfs::path folder = stage({{"Good/LOGO.SYS", "no picture at all"},
                                      {"Good/LOGOW.SYS", TestDrive::screenBytes(2)},
                                      {"Good/LOGOS.SYS", art::sampleScreenBmp(3, 640, 480)},
                                      {"Late/LOGO.SYS", TestDrive::screenBytes(4)}});
    // The files are listed one by one, because their order here is their order in the archive. It
    // decides what lies before the cut, what is split by it and what is lost behind it.
    const stdfs::path zip = pack("damaged.zip", folder, {"--format", "zip"},
                                 {"Good/LOGO.SYS", "Good/LOGOW.SYS", "Good/LOGOS.SYS", "Late/LOGO.SYS"});
    // Cut inside the bytes of Good/LOGOS.SYS: the rest and the central directory go.
    const std::size_t cut = TestDrive::read(zip).find("Good/LOGOS.SYS");
    // The first match is the name in the entry's local header, since the central directory repeats
    // it only at the end. Had it not been found, adding 2000 to npos would wrap round to 1999 and
    // cut the file at a wrong place.
    ASSERT_NE(cut, std::string::npos);
    stdfs::resize_file(zip, cut + 2000);
    const Files before = library();
    const ProgramRun run = vistrel({zip.string()});
    EXPECT_EQ(run.status, 1);
    // The half-read LOGOS.SYS leaves no file behind, and Late, which lies beyond the cut, leaves
    // no folder.
    EXPECT_EQ(library(), plus(before, {{"Good", "folder"}, {"Good/logow.sys", "screen 2"}}));
    const std::string shown = zip.string() + ": ";
    // Compared as a whole, so that neither LOGOS.SYS nor Late can be mentioned here as well. The
    // damage belongs to the error output.
    EXPECT_EQ(run.out, "Made the set C:\\Vistrel\\Good\n"
                       "  logow.sys: copied from " + shown + "Good/LOGOW.SYS\n"
                       "Skipped " + shown + "Good/LOGO.SYS: not a picture vistrel can read\n");
    // Only the beginning is fixed; what follows the colon is the reason for the stop, and its
    // wording is left open.
    EXPECT_TRUE(run.err.starts_with("vistrel import: " + shown + "damaged; read up to where it stopped, inside Good/LOGOS.SYS: "))
        << run.err;
    // A single line break means a single message, so the damage is not told again for another
    // entry.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find("after"), std::string::npos) << run.err;
}

TEST_F(Import, NamesAreMadeFreeAndReadable) {
    // Moon is already taken, so the packed one has to become Moon (2). Seed 9 is used nowhere in
    // the pack, which would show it if the old screen were overwritten.
    drive.screen(drive.lib("Moon") / "logo.sys", 9);
    // Default and originals get a number too, although this test puts neither in the library. In
    // Bad:Name? the two characters that Windows does not allow in names each become an underscore.
    const stdfs::path folder = stage({{"Moon/logo.sys", TestDrive::screenBytes(1)},
                                      {"Default/logo.sys", TestDrive::screenBytes(2)},
                                      {"originals/logo.sys", TestDrive::screenBytes(3)},
                                      {"Bad:Name?/logo.sys", TestDrive::screenBytes(4)},
                                      {"Caf\xC3\xA9/logo.sys", TestDrive::screenBytes(5)}});
    // A DOS-era ZIP: names in code page 437, no UTF-8 flag.
    const stdfs::path zip = pack("old.zip", folder, {"--format", "zip", "--options", "zip:hdrcharset=CP437"},
                                 {"Moon", "Default", "originals", "Bad:Name?", "Caf\xC3\xA9"});
    const Files before = library();
    const ProgramRun run = vistrel({zip.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each set has its own seed, so the comparison also shows that each screen went into the
    // folder made from its own name. The é comes back as the UTF-8 bytes C3 A9.
    EXPECT_EQ(library(), plus(before, {{"Moon (2)", "folder"}, {"Moon (2)/logo.sys", "screen 1"},
                                       {"Default (2)", "folder"}, {"Default (2)/logo.sys", "screen 2"},
                                       {"originals (2)", "folder"}, {"originals (2)/logo.sys", "screen 3"},
                                       {"Bad_Name_", "folder"}, {"Bad_Name_/logo.sys", "screen 4"},
                                       {"Caf\xC3\xA9", "folder"}, {"Caf\xC3\xA9/logo.sys", "screen 5"}}));
}

TEST_F(Import, ADryRunTellsWhatWouldBeMadeAndChangesNothing) {
    const stdfs::path folder = stage({{"Sun/logo.sys", TestDrive::screenBytes(1)}, {"notes.txt", "x"}});
    const stdfs::path zip = pack("sun.zip", folder, {"--format", "zip"}, {"Sun", "notes.txt"});
    // Makes the name Sun taken, so the dry run has to work out the free name Sun (2) just as a
    // real import would.
    drive.screen(drive.lib("Sun") / "logo.sys", 9);
    const Files before = library();
    const ProgramRun text = vistrel({"--dry-run", zip.string()});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Would make the set C:\\Vistrel\\Sun (2)\n  logo.sys: copied from " + zip.string() +
                            ": Sun/logo.sys\nSkipped " + zip.string() + ": notes.txt: not a screen\n");
    // Run on the same library after the first dry run, with the options behind the source this
    // time. If the first run had made its set, the name here would no longer be Sun (2).
    const ProgramRun json = vistrel({zip.string(), "--dry-run", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"dry_run\": true, \"sets\": [{\"name\": \"Sun (2)\", \"set\": \"Sun (2)\", \"folder\": "
                        "\"C:\\\\Vistrel\\\\Sun (2)\", \"screens\": [{\"file\": \"logo.sys\", \"from\": \"" +
                            zip.string() + ": Sun/logo.sys\", \"converted\": false}]}], \"skipped\": [{\"file\": \"" +
                            zip.string() + ": notes.txt\", \"reason\": \"not a screen\"}], \"problems\": []}\n");
    // Checked after both runs, so it covers the text and the JSON form together.
    EXPECT_EQ(library(), before);
}

TEST_F(Import, AFolderAndAPictureIntoAGroup) {
    drive.group("Nature");
    // The stage folder itself is the source, and Night inside it becomes the set. The text file
    // leaves nothing in the library.
    const stdfs::path folder = stage({{"Night/LOGOS.SYS", TestDrive::screenBytes(6)}, {"Night/link-free.txt", ""}});
    const stdfs::path picture = drive.root() / "sunrise.png";
    drive.file(picture, png(800, 600));
    const Files before = library();
    // The group is typed as nature and found as Nature, and the new sets are expected under the
    // spelling that is on disk. A single picture makes a set named after its file, with the
    // picture as logo.sys.
    const ProgramRun run = vistrel({"--group", "nature", folder.string(), picture.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(library(), plus(before, {{"Nature/Night", "folder"}, {"Nature/Night/logos.sys", "screen 6"},
                                       {"Nature/sunrise", "folder"}, {"Nature/sunrise/logo.sys", "converted"}}));
    // A group that does not exist is an error, not a wish to have it made.
    const ProgramRun missing = vistrel({"--group", "Nowhere", picture.string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "vistrel import: C:\\Vistrel\\Nowhere: there is no such group in the library\n");
}

// An import cut short leaves its folder under the library's hidden one; the
// next import clears it, and leaves the folder of an import still at work.
TEST_F(Import, WhatAnImportCutShortLeftIsClearedByTheNext) {
    const stdfs::path work = drive.library() / ".vistrel-import";
    // Leftovers of two kinds, one folder with screens in subfolders and one that is empty. Both
    // have to go.
    drive.file(work / "4000000000-77" / "1" / "logo.sys", TestDrive::screenBytes(1));
    drive.file(work / "4000000000-77" / "2" / "logow.sys", TestDrive::screenBytes(2));
    drive.folder(work / "4000000001-5");
    const std::string live = process::ownerTag();  // this test, at work while vistrel runs
    drive.file(work / live / "1" / "logo.sys", TestDrive::screenBytes(3));
    const stdfs::path picture = drive.root() / "dawn.png";
    drive.file(picture, png(640, 480));
    // Taken with the leftovers in place, so what the next import should clear has to be removed
    // from the expected state by hand.
    const Files before = library();

    const ProgramRun run = vistrel({picture.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Drops both leftover folders and all that lies in them by their common prefix. The hidden
    // folder itself and the one of the live owner stay expected. An erase already returns the next
    // position, which is why the loop has no step of its own.
    Files after = before;
    for (auto it = after.begin(); it != after.end();)
        it = it->first.starts_with(".vistrel-import/4000000") ? after.erase(it) : std::next(it);
    // This also proves that the import cleared its own working folder, as any other path under the
    // hidden one would break the match.
    EXPECT_EQ(library(), plus(after, {{"dawn", "folder"}, {"dawn/logo.sys", "converted"}}));
}

}  // namespace
