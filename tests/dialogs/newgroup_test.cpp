#include <functional>
#include <memory>

#include "dialogs/frmNewGroup.h"
#include "tests/fixtures/DialogFixture.h"
#include "tests/fixtures/ReadOnlyFolder.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Files = std::map<std::string, std::string>;

class NewGroup : public DialogTest {
public:
    // Replaces the dialog of an earlier call. It is shown because the tests check visibility,
    // focus and painted pixels.
    frmNewGroup& open() {
        dialog = std::make_unique<frmNewGroup>(values, drive.fs(), dialogs);
        dialog->show();
        return *dialog;
    }
    void type(const std::string& name) { dialog->txtGroupName->setText(QString::fromStdString(name)); }
    // The dialog goes first, before the library and the scripted dialogs it was built with are
    // replaced. values is not reset, so a test that depends on one of them sets it for each case.
    void reset() {
        dialog.reset();
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        dialogs = ScriptedDialogs();
    }

    // Null until open() and again after reset(), so type() needs an open dialog.
    std::unique_ptr<frmNewGroup> dialog;
};

TEST_F(NewGroup, LoadAppliesTheSavedAppearance) {
    const QColor red(255, 0, 0), green(0, 255, 0), tile(200, 40, 90);
    // Opened once without a settings file to learn the design colours, which are the expected
    // result wherever a setting is absent or ignored.
    open();
    const QColor designBackground = backgroundColour(dialog.get());
    const QColor designHeading = textColour(dialog->lblLogoGroup);
    struct Case {
        const char* name;
        std::function<std::string(NewGroup&)> ini;  // null: no settings file
        QColor background, shownAtCorner, heading;
    };
    // A colour is one number, red + 256 * green + 65536 * blue, so 255 is pure red and 65280 = 255
    // * 256 is pure green. A background of 0, which would be black, counts as not set, and so does
    // text that is not a number.
    const std::vector<Case> cases = {
        {"no settings file", {}, designBackground, designBackground, designHeading},
        {"colours", [](NewGroup&) { return std::string("Background=255\r\nHeadings=65280\r\n"); }, red, red, green},
        {"labels are not this dialog's", [](NewGroup&) { return std::string("Labels=65280\r\n"); }, designBackground,
         designBackground, designHeading},
        {"black and words are not applied", [](NewGroup&) { return std::string("Background=0\r\nHeadings=red\r\n"); },
         designBackground, designBackground, designHeading},
        {"a picture tiled over the colour",
         [](NewGroup& t) { return "Background=255\r\nImage=" + t.solidPicture("tile.bmp", {200, 40, 90}) + "\r\n"; },
         red, tile, designHeading},
        {"a picture that is gone", [](NewGroup&) { return std::string("Image=C:\\pics\\gone.bmp\r\n"); },
         designBackground, designBackground, designHeading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.ini) settings(c.ini(*this));
        open();
        EXPECT_EQ(backgroundColour(dialog.get()), c.background);
        EXPECT_EQ(shownAt(*dialog, {2, 2}), c.shownAtCorner);
        // The far corner is compared as well, because a picture drawn once at the top left could
        // pass the first check without being tiled.
        EXPECT_EQ(shownAt(*dialog, {dialog->width() - 2, dialog->height() - 2}), c.shownAtCorner);
        EXPECT_EQ(textColour(dialog->lblLogoGroup), c.heading);
        EXPECT_FALSE(dialog->picBackground->isVisible());
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(NewGroup, OkIsEnabledOnlyWithAName) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "New Logo Group");
    EXPECT_EQ(dialog->txtGroupName->text(), "");
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
    type("N");
    EXPECT_TRUE(dialog->cmdOK->isEnabled());
    // OK follows the text in both directions; it is not switched on once and left so.
    type("");
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
}

TEST_F(NewGroup, OkMakesAnEmptyGroupInTheLibraryRoot) {
    struct Case {
        std::string name;
        std::string target;  // the main window's TargetGroup, which does not matter
    };
    for (const Case& c : {Case{"Nature", ""}, Case{"Nature", "Birds\\"}, Case{"My Sets", "First"}}) {
        SCOPED_TRACE(c.name + " with target '" + c.target + "'");
        reset();
        drive.group("Birds");
        values.TargetGroup = c.target;
        open();
        type(c.name);
        dialog->cmdOK->click();
        EXPECT_EQ(shown(), std::vector<std::string>{});
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        // The whole library is compared, so this also shows that nothing went into Birds when it
        // was the target. A group is a folder with an empty group.txt in it.
        EXPECT_EQ(libraryFiles(), (Files{{"Birds/group.txt", "empty"}, {c.name + "/group.txt", "empty"}}));
    }
}

TEST_F(NewGroup, ANameAlreadyInTheRootIsRefusedAndTheBoxEmptied) {
    const std::string exists = "Saving Screen Sets|That set name already exists.";
    const std::string notUsable =
        "Saving Screen Sets|A group name cannot be \".\" or \"..\", and cannot contain a control character or any of "
        "these characters: \\ / : * ? \" < > |";
    struct Case {
        std::string name;
        std::string message;
        QString textAfter;
    };
    // The first test treats the name as a search among the root's entries, files included. It
    // ignores case and trailing spaces and dots, and it honours wildcards, so "*" and "Sun?ets"
    // both count as existing here. "What?" matches nothing, passes that test and is then refused
    // for its character.
    const std::vector<Case> cases = {
        {"Sunsets", exists, ""},
        {"SUNSETS", exists, ""},
        {"Sunsets ", exists, ""},
        {"Sunsets. .", exists, ""},
        {"logo.ini", exists, ""},
        {"Originals", exists, ""},
        {"*", exists, ""},
        {"Sun?ets", exists, ""},
        // Refused after the name test, with the name kept for mending.
        {"Sunsets\\Evening", notUsable, "Sunsets\\Evening"},
        {"..\\Escape", notUsable, "..\\Escape"},
        {"a/b", notUsable, "a/b"},
        {"C:Group", notUsable, "C:Group"},
        {"What?", notUsable, "What?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        drive.folder(drive.lib("Sunsets"));
        drive.folder(drive.lib("Originals"));
        drive.file(drive.lib("logo.ini"));
        const Files before = libraryFiles();
        open();
        type(c.name);
        // Focus is moved away from the name box first, so that finding it there afterwards proves
        // the refusal put it back.
        dialog->cmdOK->setFocus();
        dialog->cmdOK_Click();
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
        expectRefusalStyle();
        EXPECT_EQ(dialog->txtGroupName->text(), c.textAfter);
        // Where the box was emptied OK is disabled again, and where the name was kept it stays
        // enabled.
        EXPECT_EQ(dialog->cmdOK->isEnabled(), !c.textAfter.isEmpty());
        EXPECT_EQ(dialog->focusWidget(), dialog->txtGroupName);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(libraryFiles(), before);
        // The library lies directly on the drive, so this is where "..\Escape" would have ended
        // up.
        EXPECT_FALSE(std::filesystem::exists(drive.drive() / "Escape"));
    }
}

TEST_F(NewGroup, AFolderThatCannotBeMadeIsReportedAndTheDialogStays) {
    open();
    type("Nature");
    ReadOnlyFolder locked(drive.library());
    // Making a folder read-only does not hold everywhere; a user with root rights, for one, can
    // still write to it. The test is skipped then, as the failure it needs would not occur.
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    dialog->cmdOK_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Vistrel");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    // Just the start is compared, because the rest is the reason given by the system.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "The group C:\\Vistrel\\Nature could not be made.\n\nmake folder C:\\Vistrel\\Nature: "))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(libraryFiles(), Files{});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->txtGroupName->text(), "Nature");
}

TEST_F(NewGroup, CancelAndTheCloseBoxMakeNothing) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // No reset() is needed between the two rounds, since neither may leave anything in the
        // library.
        open();
        type("Nature");
        if (closeBox)
            dialog->close();
        else
            dialog->cmdCancel->click();
        EXPECT_FALSE(dialog->isVisible());
        // Rejected is also the result of a dialog that has not finished, so the check on
        // visibility above is what shows that it closed.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(libraryFiles(), Files{});
    }
}

}  // namespace
