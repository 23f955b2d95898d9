// Which folder logo opens as its library: the one --library names, or
// Vistrel's own library that a start from the desktop's menu opens.

#include <gtest/gtest.h>

#include "mainwindow/LibraryCheck.h"
#include "platform/fs/LibraryFolder.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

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
        TestDrive drive;
        const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
        if (c.drivesIni) {
            std::string text = c.drivesIni;
            if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, drive.root().string());
            drive.file(env.configHome / "vistrel" / "drives.ini", text);
        }
        const std::filesystem::path expected = drive.root() / c.library;

        ScriptedDialogs dialogs;
        EXPECT_TRUE(enterLibrary(fs::makeDefaultLibrary(env), dialogs)) << c.library;
        EXPECT_TRUE(std::filesystem::is_directory(expected)) << c.library;
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), expected)) << c.library;
        EXPECT_TRUE(dialogs.messages.empty());
        // Nothing is written into it before the window's own start-up.
        EXPECT_TRUE(std::filesystem::is_empty(expected)) << c.library;
    }
}

TEST(LibraryChoice, AFolderThatCannotBeOpenedIsNamedAndTheWorkingDirectoryStays) {
    TestDrive drive;
    drive.file(drive.root() / "config" / "vistrel" / "drives.ini",
               "[Library]\nFolder=" + (drive.root() / "file").string() + "\n");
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
