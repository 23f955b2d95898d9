// Which folder logo opens as its library: the one --library names, or
// Vistrel's own library that a start from the desktop's menu opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "mainwindow/LibraryCheck.h"
#include "platform/fs/LibraryFolder.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Without a Folder value the library goes below the data folder. Section and key names match in
// lower case too, as the fourth case shows.
TEST(LibraryChoice, VistrelsOwnLibraryIsMadeOnFirstUseWhereDrivesIniSays) {
    const struct {
        const char* drivesIni;  // nullptr: no drives.ini at all
        const char* library;    // below the test's root
    } cases[] = {
        {nullptr, "data/vistrel/library"},
        {"[Mounts]\nC:\\=/tmp\n", "data/vistrel/library"},
        {"[Library]\nFolder=\n", "data/vistrel/library"},
        {"[library]\nfolder=screens\n", "config/vistrel/screens"},  // relative to drives.ini's folder
        {"[Library]\nFolder=@/my screens/\n", "my screens"},           // @: the test's root
    };
    for (const auto& c : cases) {
        // A new drive for each case, because the library must not exist yet when it is first asked
        // for.
        TestDrive drive;
        const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
        if (c.drivesIni) {
            std::string text = c.drivesIni;
            // The root is known only at run time, so the table holds a placeholder that is
            // replaced here, once per text.
            if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, drive.root().string());
            drive.file(env.configHome / "vistrel" / "drives.ini", text);
        }
        const std::filesystem::path expected = drive.root() / c.library;

        ScriptedDialogs dialogs;
        EXPECT_TRUE(enterLibrary(fs::makeDefaultLibrary(env), dialogs)) << c.library;
        EXPECT_TRUE(std::filesystem::is_directory(expected)) << c.library;
        // Compares the folders themselves rather than their spelling, so a symbolic link in the
        // path does no harm.
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), expected)) << c.library;
        EXPECT_TRUE(dialogs.messages.empty());
        // Nothing is written into it before the window's own start-up.
        EXPECT_TRUE(std::filesystem::is_empty(expected)) << c.library;
    }
}

// Every file below folder, as relative paths.
std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    // Folders are not listed, so an empty folder would go unseen here. The iterator's order is
    // unspecified, hence the sort below.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The samples are made by running the demo program, then handed to makeDefaultLibrary as the
// second argument. The first call must fill the library, the second must leave it as the user has
// it.
TEST(LibraryChoice, ANewLibraryStartsWithTheSampleSetsInAGroupOfTheirOwnAndOnlyANewOne) {
    TestDrive drive;
    const std::filesystem::path samples = drive.root() / "samples";
    // The single quotes keep a path with spaces in one piece for the shell. A nonzero exit ends
    // the test, since there would be nothing to copy.
    ASSERT_EQ(std::system((std::string(VISTREL_MAKE_DEMO) + " --samples '" + samples.string() + "'").c_str()), 0);
    const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
    const auto library = fs::makeDefaultLibrary(env, samples);
    ASSERT_TRUE(library);
    std::vector<std::string> expected = {"Samples/group.txt"};
    for (const char* set : {"Amber", "Green Screen", "Mountains", "Night Sky", "Seaside"})
        for (const char* screen : {"logo.sys", "logos.sys", "logow.sys"})
            expected.push_back(std::string("Samples/") + set + "/" + screen);
    // Both lists are sorted, so the comparison also fails on a file too many: 5 sets of 3 screens
    // plus group.txt make 16.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(*library), expected);
    // Each a screen Windows 95 shows: a 320 x 400 Windows bitmap.
    const std::string screen = TestDrive::read(*library / "Samples" / "Seaside" / "logow.sys");
    // Width and height are two four-byte fields starting at offsets 18 and 22, so the header must
    // reach at least to byte 26.
    ASSERT_GT(screen.size(), 26u);
    EXPECT_EQ(screen.substr(0, 2), "BM");
    // Little-endian, low two bytes: 64 + 1 * 256 = 320, and below 144 + 1 * 256 = 400. The casts
    // keep a byte such as 144 from turning negative where char is signed.
    EXPECT_EQ(std::uint8_t(screen[18]) | std::uint8_t(screen[19]) << 8, 320);
    EXPECT_EQ(std::uint8_t(screen[22]) | std::uint8_t(screen[23]) << 8, 400);
    EXPECT_FALSE(std::filesystem::exists(library->string() + ".new"));

    // The user's own library is never filled again.
    std::filesystem::remove_all(*library / "Samples");
    // The folder exists but is empty now. The call must still succeed, and being empty must not
    // make the library count as new.
    ASSERT_TRUE(fs::makeDefaultLibrary(env, samples));
    EXPECT_TRUE(std::filesystem::is_empty(*library));
}

TEST(LibraryChoice, AFolderThatCannotBeOpenedIsNamedAndTheWorkingDirectoryStays) {
    TestDrive drive;
    drive.file(drive.root() / "config" / "vistrel" / "drives.ini",
               "[Library]\nFolder=" + (drive.root() / "file").string() + "\n");
    // Both files must exist before the table below, because makeDefaultLibrary already runs while
    // the table is built.
    drive.file(drive.root() / "file");
    const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};

    const struct {
        fs::Result<std::filesystem::path> folder;
        std::string text;
    } cases[] = {
        {drive.root() / "missing",
         "Vistrel cannot open the library " + (drive.root() / "missing").string() + ": No such file or directory."},
        {fs::makeDefaultLibrary(env),
         "Vistrel cannot open the library " + (drive.root() / "file").string() + ": Not a directory."},
    };
    // One case passes a path directly, the other the result for a configured folder that is a
    // plain file. Either way enterLibrary must return false, show one message with the system's
    // reason and not change directory.
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        EXPECT_FALSE(enterLibrary(c.folder, dialogs));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.text);
        EXPECT_EQ(dialogs.messages[0].title, "Vistrel");
        EXPECT_EQ(std::filesystem::current_path(), drive.library());
    }
}

}  // namespace
