// The window's own messages about outside text: names from a pack escaped
// in the import report, a failure that quotes a name escaped, and a logo.ini
// that cannot be read told once.

#include "dialogs/ShowFailure.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class WindowMessages : public MainWindowTest {
public:
    WindowMessages() { makeOriginals(); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const MessageRequest& m : dialogs->messages) out.push_back(m.text.toStdString());
        return out;
    }
};

TEST_F(WindowMessages, TheImportReportShowsNamesFromAPackEscaped) {
    const std::filesystem::path pack = drive.root() / "pack\x1b[2J";
    drive.screen(pack / "Night\nSky" / "logo.sys", 7);
    drive.file(pack / "read\x07me.txt", "x");
    start();
    window->importScreens({pack}, "");
    const std::string shownPack = (drive.root() / "pack<1B>[2J").string();
    EXPECT_EQ(texts(), std::vector<std::string>{"Made 1 set:\n  Night_Sky: 1 screen\n\nSkipped 1 file:\n  " + shownPack +
                                                ": read<07>me.txt: not a screen"});
}

TEST_F(WindowMessages, AFailureThatQuotesANameShowsItEscaped) {
    start();
    showFailure(*dialogs, {"The set C:\\\\Vistrel\\\\Sun\x1b[31m could not be made.", {"make folder C:\\Vistrel\\Sun\x1b[31m: \xff"}});
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "The set C:\\Vistrel\\Sun<1B>[31m could not be made.\n\nmake folder C:\\Vistrel\\Sun<1B>[31m: <FF>"});
}

TEST_F(WindowMessages, ASettingsFileThatCannotBeReadIsToldOnce) {
    drive.folder(drive.lib("logo.ini"));
    start();
    const std::string told =
        "The settings file C:\\Vistrel\\logo.ini cannot be read, so its settings are not used: it is a folder.";
    EXPECT_EQ(texts(), std::vector<std::string>{told});
    EXPECT_EQ(dialogs->messages[0].title, "Vistrel");
    // Each rebuild of the tree reads it again, and says nothing new...
    window->Form_Activate();
    window->Form_Activate();
    EXPECT_EQ(texts().size(), 1u);
    // ...until its reason changes.
    std::filesystem::remove(drive.lib("logo.ini"));
    drive.file(drive.lib("logo.ini"), "[Colors]\n");
    std::filesystem::resize_file(drive.lib("logo.ini"), (64u << 20) + 1);
    window->Form_Activate();
    EXPECT_EQ(texts(), (std::vector<std::string>{told, "The settings file C:\\Vistrel\\logo.ini cannot be read, so its "
                                                       "settings are not used: it is larger than any settings file "
                                                       "Vistrel reads (over 64 MB)."}));
}

}  // namespace
