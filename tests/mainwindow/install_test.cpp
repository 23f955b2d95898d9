/*
 * Checks the two commands that write the three installed screens: setting the selected set as
 * current, and restoring from Originals. The tables build a library, install known screens, start
 * the window, run one command, then compare the files on disk and the window's previews with the
 * same list. Numbers tell where a screen came from: 100 to 102 a set, 200 to 202 Default, 300 to
 * 302 Originals, 400 to 402 installed beforehand, 0 missing.
 */
#include <functional>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/ReadOnlyFolder.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Seeds = std::vector<int>;

class Install : public MainWindowTest {
public:
    // A fresh library and drive for each case of a table.
    void reset() {
        std::filesystem::remove_all(drive.library());
        for (int slot = 0; slot < 3; ++slot) std::filesystem::remove(installed(slot));
        drive.folder(drive.library());
        // From the second case on, the working directory was deleted with the old library, so it
        // has to be entered again once the new folder exists.
        std::filesystem::current_path(drive.library());
    }
};

// Each slot is resolved on its own: the set's screen first, then Default's, then the one in
// Originals. If no source has it, the installed file is removed.
TEST_F(Install, SetAsCurrentTakesEachScreenFromTheSetDefaultOrOriginals) {
    struct Case {
        const char* name;
        std::function<void(Install&)> arrange;
        std::string click;  // node clicked before the button; "" for none
        Seeds onDisk;       // installed screens afterwards
    };
    // With slot 0 in Set and only slot 1 in Default, the expected {100, 201, 302} takes one screen
    // from each source.
    const std::vector<Case> cases = {
        {"all three from the set", [](Install& t) { t.makeSet("Set", {0, 1, 2}); t.makeDefault(); t.makeOriginals(); },
         "Set\\", {100, 101, 102}},
        {"Default fills in", [](Install& t) { t.makeSet("Set", {0}); t.makeDefault(); t.makeOriginals(); }, "Set\\",
         {100, 201, 202}},
        {"Originals fill in", [](Install& t) { t.makeSet("Set", {0}); t.makeOriginals(); }, "Set\\", {100, 301, 302}},
        {"a Default lacking a screen gives way to Originals",
         [](Install& t) { t.makeSet("Set", {0}); t.makeDefault({1}); t.makeOriginals(); }, "Set\\", {100, 201, 302}},
        {"no source: the installed screen goes",
         [](Install& t) { t.makeSet("Set", {0}); t.makeOriginals({}); }, "Set\\", {100, 0, 0}},
        {"Originals never take Default", [](Install& t) { t.makeOriginals({0, 2}); t.makeDefault(); }, "Originals\\",
         {300, 0, 302}},
        {"capitals count when installing",
         [](Install& t) {
             // Default also offers logo.sys, as 200, so 100 in the result proves that the set's
             // file was found despite its capitals.
             t.drive.screen(t.drive.lib("Set/LOGO.SYS"), 100);
             t.makeSet("Set", {1, 2});
             t.makeDefault();
         },
         "Set\\", {100, 101, 102}},
        {"root: nothing", [](Install& t) { t.makeSet("Set", {0, 1, 2}); }, "First", {400, 401, 402}},
        {"group: nothing", [](Install& t) { t.drive.group("G"); t.makeSet("G/S", {0, 1, 2}); }, "G\\", {400, 401, 402}},
        {"nothing selected", [](Install& t) { t.makeSet("Set", {0, 1, 2}); }, "", {400, 401, 402}},
        {"a set with none of its screens", [](Install& t) { t.makeSet("Set", {}); t.makeDefault(); }, "Set\\",
         {400, 401, 402}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(*this);
        // A row that made no Originals gets a plain file of that name: the name is taken, but no
        // screens can come from it.
        if (!std::filesystem::exists(drive.lib("Originals"))) drive.file(drive.lib("Originals"));
        installAll();
        start();
        if (!c.click.empty()) click(c.click);
        window->cmdSetCur_Click();
        EXPECT_EQ(installedOnDisk(), c.onDisk);
        EXPECT_EQ(installedPreviews(), c.onDisk);
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

TEST_F(Install, AfterARebuildSetAsCurrentWaitsForANewClick) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    start();
    click("Set\\");
    window->Form_Activate();
    window->cmdSetCur_Click();
    // The click on Set came before the rebuild, so it no longer counts and the installed screens
    // stay.
    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    click("Set\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
    EXPECT_EQ(previews(), (Seeds{100, 101, 102}));
}

TEST_F(Install, RestoreOriginals) {
    struct Case {
        const char* name;
        std::function<void(Install&)> arrange;
        Seeds onDisk;
    };
    const std::vector<Case> cases = {
        {"all three", [](Install& t) { t.makeOriginals(); }, {300, 301, 302}},
        {"no Originals folder", [](Install&) {}, {0, 0, 0}},
        {"hidden copies",
         [](Install& t) {
             t.makeOriginals();
             // All three copies are hidden, but only logo.sys is then treated as missing (0); the
             // other two are still installed as 301 and 302.
             for (const char* name : {"logo.sys", "logow.sys", "logos.sys"}) t.drive.hide(t.drive.lib("Originals") / name);
         },
         {0, 301, 302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.arrange(*this);
        if (!std::filesystem::exists(drive.lib("Originals"))) drive.file(drive.lib("Originals"));
        installAll();
        start();
        window->cmdRestore_Click();
        EXPECT_EQ(installedOnDisk(), c.onDisk);
        EXPECT_EQ(installedPreviews(), c.onDisk);
    }
}

TEST_F(Install, ACopyBoundToBeRefusedIsToldOnceAndNothingIsInstalled) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    start();
    click("Set\\");
    // Made read-only after the click, which would have made it writable.
    std::filesystem::permissions(installed(1), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    window->cmdSetCur_Click();
    // Only slot 1 is read-only, yet slot 0 must keep 400 too: the refusal has to be found before
    // the first copy, or the screens would mix two sets.
    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    EXPECT_EQ(installedPreviews(), (Seeds{400, 401, 402}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].title, "Vistrel");
    EXPECT_EQ(dialogs->messages[0].text.toStdString(),
              "The screen C:\\WINDOWS\\logow.sys cannot be replaced, so nothing was installed.\n\n"
              "copy C:\\WINDOWS\\logow.sys: the file is read-only");
}

}  // namespace
