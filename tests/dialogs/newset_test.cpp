/*
 * Takes the New Set dialog through whole rounds on a temporary drive: load, choose screens, name
 * the set, press OK, then compare messages, program values and library contents. A round runs in a
 * fixed order: reset the library, arrange it, set values.TargetGroup, open() the dialog, choose(),
 * type the name and call the OK handler. TargetGroup is shared state: the dialog reduces it while
 * loading, and the tests read it again afterwards. Slots 0, 1 and 2 stand for logo.sys, logow.sys
 * and logos.sys throughout. Pictures are made from numbered seeds, so a file in the library can be
 * traced back to the choice it came from.
 */
#include <functional>
#include <memory>

#include "dialogs/frmNewSet.h"
#include "library/ScreenCheck.h"
#include "tests/fixtures/DialogFixture.h"
#include "tests/fixtures/ReadOnlyFolder.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Files = std::map<std::string, std::string>;

// Messages are compared as title, a bar and the text, so the first bar here separates the two and
// the last one belongs to the list of characters.
const std::string kNotUsable =
    "Saving Screen Sets|A set name cannot be \".\" or \"..\", and cannot contain a control character or any of these "
    "characters: \\ / : * ? \" < > |";

// Adds the dialog under test and short cuts for its steps. Tables of cases run inside one test, so
// whatever a case changes has to be undone by reset() or set again by the next case.
class NewSet : public DialogTest {
public:
    // Opens a fresh dialog, shown so that focus moves can be seen.
    frmNewSet& open() {
        // The new dialog is built before the assignment destroys the old one, so without a reset()
        // in between both exist for a moment.
        dialog = std::make_unique<frmNewSet>(values, drive.fs(), dialogs);
        dialog->show();
        return *dialog;
    }
    // Chooses a screen for each slot listed: slot k gets C:\pics\slotk.bmp, seed 500 + k.
    void choose(const std::vector<int>& screens) {
        // Each answer is lined up just before the handler that uses it is called. A dialog must
        // have been opened first. Slot 1, for example, gets slot1.bmp made from seed 501.
        for (int slot : screens) {
            dialogs.answerFile(QString::fromStdString(picture("slot" + std::to_string(slot) + ".bmp", 500 + slot)));
            dialog->cmdSelectLogos_Click(slot);
        }
    }
    // Maps each path in the library to the seed its bytes came from: 200 to 202 for an older
    // Default set, 500 to 502 for screens chosen in the test. Empty files and empty folders appear
    // as "empty" and "folder".
    Files files() const { return libraryFiles({200, 201, 202, 500, 501, 502}); }
    // Asks the dialog for its own focus child, which Qt keeps even when the window is not the
    // active one. Other widgets are reported by class name, so a failing check says where the
    // focus went.
    std::string focused() const {
        QWidget* w = dialog->focusWidget();
        if (w == dialog->txtSetName) return "name";
        if (w == dialog->cmdSelectLogos[0]) return "select 0";
        return w ? w->metaObject()->className() : "nothing";
    }
    // A fresh library for each case of a table.
    void reset() {
        // The dialog goes first, so that none is open while its library is taken away.
        dialog.reset();
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        // Removing the library leaves the process in a directory that no longer exists, so it has
        // to enter the new one. Later checks expect the current directory to be C:\Vistrel.
        std::filesystem::current_path(drive.library());
        // Drops the messages and any unused answers of the case before. The program values are not
        // reset here; the tables set TargetGroup themselves.
        dialogs = ScriptedDialogs();
    }
    // Seeds 200 to 202 differ from those choose() uses, so a test can tell a kept screen from a
    // replaced one.
    void makeDefault() {
        for (int slot = 0; slot < 3; ++slot)
            drive.screen(drive.lib("Default") / (slot == 0 ? "logo.sys" : slot == 1 ? "logow.sys" : "logos.sys"),
                         200 + slot);
    }

    std::unique_ptr<frmNewSet> dialog;
};

TEST_F(NewSet, LoadReducesTheTargetAndSetsUpTheMode) {
    // One target before loading, and what the dialog must make of it. `arrange` builds the library
    // and is empty where an empty library will do.
    struct Case {
        std::string target;
        std::function<void(NewSet&)> arrange;
        std::string targetAfter;
        QString caption;
        QString label;
        QString name;
        bool nameEnabled;
    };
    const auto group = [](NewSet& t) { t.drive.group("Nature"); };
    // A target survives loading if it is "Default" or a root group, which is a folder with a
    // visible group.txt; the rest becomes "First". "Sunsets\" is a plain set and "Nature\Sunsets\"
    // a set inside a group, so both are reduced. "NATURE\" matches the group regardless of case
    // and keeps the spelling it was given.
    const std::vector<Case> cases = {
        {"", {}, "First", "New Logo Set", "Group:  Vistrel Sets", "", true},
        {"First", {}, "First", "New Logo Set", "Group:  Vistrel Sets", "", true},
        {"Sunsets\\", [](NewSet& t) { t.drive.folder(t.drive.lib("Sunsets")); }, "First", "New Logo Set",
         "Group:  Vistrel Sets", "", true},
        {"Nature\\", group, "Nature\\", "New Logo Set", "Group:  Nature", "", true},
        {"NATURE\\", group, "NATURE\\", "New Logo Set", "Group:  NATURE", "", true},
        {"Nature\\Sunsets\\", [](NewSet& t) { t.drive.group("Nature"); t.drive.folder(t.drive.lib("Nature/Sunsets")); },
         "First", "New Logo Set", "Group:  Vistrel Sets", "", true},
        {"Nature\\",
         [](NewSet& t) {
             // A hidden group.txt counts as absent, so this folder is taken for a set and not for
             // a group.
             t.drive.group("Nature");
             t.drive.hide(t.drive.lib("Nature/group.txt"));
         },
         "First", "New Logo Set", "Group:  Vistrel Sets", "", true},
        {"Default", {}, "Default", "Create your Default Set", "Default Set", "Default", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        reset();
        if (c.arrange) c.arrange(*this);
        values.TargetGroup = c.target;
        // A choice left from an earlier dialog. Loading must clear it, or OK could put a screen
        // into the set that the user never chose this time.
        values.ChosenLogowFile = "C:\\left\\over.sys";
        open();
        EXPECT_EQ(values.TargetGroup, c.targetAfter);
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->lblGroupName->text(), c.label);
        EXPECT_EQ(dialog->txtSetName->text(), c.name);
        EXPECT_EQ(dialog->txtSetName->isEnabled(), c.nameEnabled);
        EXPECT_EQ(values.ChosenLogowFile, "");
        for (ImageBox* preview : dialog->imgNewLogos) EXPECT_FALSE(preview->showsPicture());
    }
}

TEST_F(NewSet, LoadAppliesTheSavedColours) {
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), black(0, 0, 0);
    // Opened once without settings, so the design colours are read from the dialog and need not be
    // repeated here.
    open();
    const QColor designBackground = backgroundColour(dialog.get());
    const QColor designHeading = textColour(dialog->lblLogoSet);
    struct Case {
        const char* name;
        std::string ini;  // "" for no settings file
        bool hidden = false;
        QColor background, headings, labels;
    };
    // Colours are saved as decimal numbers with red in the lowest byte: 255 is red, 65280 = 255 x
    // 256 is green and 16711680 = 255 x 65536 is blue. Zero, an empty value, a word and a negative
    // number leave the design colour in place, so black cannot be chosen as a background by saving
    // 0.
    const std::vector<Case> cases = {
        {"no settings file", "", false, designBackground, designHeading, black},
        {"all three", "Background=255\r\nHeadings=65280\r\nLabels=16711680\r\n", false, red, green, blue},
        {"0, empty and a word leave the design",
         "Background=0\r\nHeadings=\r\nLabels=blue\r\n", false, designBackground, designHeading, black},
        {"negative", "Background=-255\r\nLabels=-1\r\n", false, designBackground, designHeading, black},
        {"a hidden settings file is not read", "Background=255\r\n", true, designBackground, designHeading, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // An empty text makes no file at all, which is a different case from a file without
        // values.
        if (!c.ini.empty()) settings(c.ini);
        if (c.hidden) drive.hide(drive.lib("logo.ini"));
        open();
        EXPECT_EQ(backgroundColour(dialog.get()), c.background);
        // Looks at a painted pixel as well as the palette, since a palette entry alone does not
        // show that the window is drawn in it.
        EXPECT_EQ(shownAt(*dialog, {2, 2}), c.background);
        EXPECT_EQ(textColour(dialog->lblLogoSet), c.headings);
        EXPECT_EQ(textColour(dialog->lblGroupName), c.headings);
        for (QLabel* caption : dialog->lblNewLogos) EXPECT_EQ(textColour(caption), c.labels);
        // Values that cannot be used are passed over silently, without troubling the user with a
        // message.
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(NewSet, LoadTilesTheSavedBackgroundPicture) {
    // Differs from the saved red background, so a pixel tells whether the tiles or the plain
    // colour were painted.
    const QColor tile(10, 120, 230);
    struct Case {
        const char* name;
        // A function, because the picture file has to be made in the loop, when the case is run,
        // and not while the table is built.
        std::function<std::string(NewSet&)> image;  // the "Image" value
        bool tiled;
    };
    const std::vector<Case> cases = {
        {"an existing picture", [&](NewSet& t) { return t.solidPicture("tile.bmp", {10, 120, 230}); }, true},
        {"a file that is gone", [](NewSet&) { return std::string("C:\\pics\\gone.bmp"); }, false},
        {"a file that is no picture",
         [](NewSet& t) {
             // The name ends in .bmp but the content is text, so the failure comes from reading
             // the file and not from its extension.
             t.drive.file(t.drive.drive() / "pics" / "notes.bmp", "just text");
             return std::string("C:\\pics\\notes.bmp");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        settings("Background=255\r\nImage=" + c.image(*this) + "\r\n");
        open();
        // The picture box serves as the holder of the tile. It must stay hidden, and an empty
        // pixmap means there is nothing to tile.
        EXPECT_EQ(!dialog->picBackground->pixmap().isNull(), c.tiled);
        EXPECT_FALSE(dialog->picBackground->isVisible());
        // The colour stays under the tiles; the tiles cover the whole window.
        EXPECT_EQ(backgroundColour(dialog.get()), QColor(255, 0, 0));
        const QColor expected = c.tiled ? tile : QColor(255, 0, 0);
        EXPECT_EQ(shownAt(*dialog, {2, 2}), expected);
        // The opposite corner shows that the tiles reach across the whole window and that the
        // picture is not just drawn once at the top left.
        EXPECT_EQ(shownAt(*dialog, {dialog->width() - 2, dialog->height() - 2}), expected);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(NewSet, SelectAsksForEachSlotsScreenAndPreviewsIt) {
    open();
    choose({0, 1, 2});
    const char* titles[] = {"Select a Startup Screen (Logo.sys)", "Select a Waiting Screen (Logow.sys)",
                            "Select a Shutoff Screen (Logos.sys)"};
    // Asserted before the loop, which indexes the requests by slot.
    ASSERT_EQ(dialogs.fileRequests.size(), 3u);
    for (int slot = 0; slot < 3; ++slot) {
        const FileOpenRequest& r = dialogs.fileRequests[slot];
        EXPECT_EQ(r.title, titles[slot]);
        // The three designed types, then one for each picture New Set converts
        // (bitmaps of any depth are under "Bitmaps"), then all of them together.
        EXPECT_EQ(r.filter,
                  "System Files (*.sys)|*.sys|Bitmaps (*.bmp)|*.bmp|All Selectable Images (*.sys,*.bmp)|*.sys;*.bmp"
                  "|PNG Pictures (*.png)|*.png|JPEG Pictures (*.jpg,*.jpeg)|*.jpg;*.jpeg|GIF Pictures (*.gif)|*.gif"
                  "|WebP Pictures (*.webp)|*.webp|TIFF Pictures (*.tif,*.tiff)|*.tif;*.tiff"
                  "|All Pictures (*.sys,*.bmp,*.png,*.jpg,*.jpeg,*.gif,*.webp,*.tif,*.tiff)"
                  "|*.sys;*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff");
        EXPECT_EQ(r.flags, 4108);
        // The file dialog starts with no name and no folder of its own for each slot, so an
        // earlier choice is not carried into the next request.
        EXPECT_EQ(r.fileName, "");
        EXPECT_EQ(r.initDir, "");
        EXPECT_TRUE(showsScreen(dialog->imgNewLogos[slot]->picture(), TestDrive::screenBytes(500 + slot)));
    }
    // The chosen files are kept as Windows paths in the shared program values, one field for each
    // slot.
    EXPECT_EQ(values.ChosenLogoFile, "C:\\pics\\slot0.bmp");
    EXPECT_EQ(values.ChosenLogowFile, "C:\\pics\\slot1.bmp");
    EXPECT_EQ(values.ChosenLogosFile, "C:\\pics\\slot2.bmp");

    // Cancelling empties the slot it was asked for, even though it held a file.
    dialogs.answerFile(std::nullopt);
    // Slot 1 held a picture until now. The cancelled choice clears its preview and its path, while
    // the slots on either side keep theirs.
    dialog->cmdSelectLogos_Click(1);
    EXPECT_FALSE(dialog->imgNewLogos[1]->showsPicture());
    EXPECT_EQ(values.ChosenLogowFile, "");
    EXPECT_TRUE(dialog->imgNewLogos[0]->showsPicture());
    EXPECT_TRUE(dialog->imgNewLogos[2]->showsPicture());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(NewSet, AChosenFileThatIsNoPictureIsReportedAndLeavesTheSlotEmpty) {
    open();
    // Fills the slot with a good picture first, so the test can see that a failed choice empties
    // it and does not leave the old picture standing.
    choose({0});
    drive.file(drive.drive() / "pics" / "notes.sys", "not a bitmap");
    dialogs.answerFile(QStringLiteral("C:\\pics\\notes.sys"));
    dialog->cmdSelectLogos_Click(0);
    // The message has two parts, split by a blank line: what it means for the user, then the step
    // that failed with its path.
    EXPECT_EQ(shown(), std::vector<std::string>{"Vistrel|The picture C:\\pics\\notes.sys could not be loaded.\n\n"
                                                "load picture C:\\pics\\notes.sys: the file is not a picture this "
                                                "program can read"});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(dialog->imgNewLogos[0]->showsPicture());
    EXPECT_EQ(values.ChosenLogoFile, "");
}

TEST_F(NewSet, OkRefusesInTheOrderOfItsChecksAndKeepsTheDialogOpen) {
    // One attempt that OK must refuse. nameAfter is the text left in the name box, which is
    // emptied by some refusals and kept by others.
    struct Case {
        std::string name;
        std::vector<int> screens;
        std::string target;
        std::function<void(NewSet&)> arrange;
        std::vector<std::string> messages;
        QString nameAfter;
        std::string focus;  // "" when the case does not move it
    };
    const std::string exists = "Saving Screen Sets|That set name already exists.";
    const std::string noScreen = "Saving Screen Sets|You must choose at least one screen to make a set.";
    const std::string allThree = "Saving Screen Sets|You must have all three screens to create a Default set.";
    // Puts the set at the library's root. With "Nature\" as target the name is refused all the
    // same: a new set may clash neither with the root nor with the target group.
    const auto sunsetsFolder = [](NewSet& t) { t.drive.folder(t.drive.lib("Sunsets")); };
    const auto nature = [](NewSet& t) { t.drive.group("Nature"); };
    // The rows fix the order of the checks. Nothing typed and nothing chosen is ignored without a
    // message; then come the missing name, the three screens of Default, at least one screen, an
    // existing name, and last an unusable name. With a set Sunsets present, "Sun?ets" matches it
    // as a wildcard and is told to exist; in an empty library the same text gets as far as the
    // check for forbidden characters.
    const std::vector<Case> cases = {
        {"", {}, "", {}, {}, "", ""},
        {"", {1}, "", {}, {"Saving Screen Sets|You must specify a filename."}, "", ""},
        {"Sunsets", {}, "", {}, {noScreen}, "", "select 0"},
        // The screen check comes before the name check.
        {"Sunsets", {}, "", sunsetsFolder, {noScreen}, "", "select 0"},
        {"Sunsets", {0}, "", sunsetsFolder, {exists}, "", "name"},
        {"sunsets", {0}, "", sunsetsFolder, {exists}, "", "name"},
        // Windows stores "Sunsets " and "Sunsets." as "Sunsets".
        {"Sunsets ", {0}, "", sunsetsFolder, {exists}, "", "name"},
        {"Sunsets. .", {0}, "Nature\\", [&](NewSet& t) { nature(t); sunsetsFolder(t); }, {exists}, "", "name"},
        {"Sunsets ", {0}, "Nature\\", [](NewSet& t) { t.drive.group("Nature"); t.drive.folder(t.drive.lib("Nature/Sunsets")); },
         {exists}, "", "name"},
        {"Sunsets", {0}, "", [](NewSet& t) { t.drive.file(t.drive.lib("Sunsets")); }, {exists}, "", "name"},
        {"Sunsets", {0}, "Nature\\", [&](NewSet& t) { nature(t); sunsetsFolder(t); }, {exists}, "", "name"},
        {"default", {0, 1, 2}, "", [](NewSet& t) { t.makeDefault(); }, {exists}, "", "name"},
        {"*", {0}, "", sunsetsFolder, {exists}, "", "name"},
        {"Sun?ets", {0}, "", sunsetsFolder, {exists}, "", "name"},
        // A set of that name inside the target group is not merged into.
        {"Sunsets", {0}, "Nature\\", [](NewSet& t) { t.drive.group("Nature"); t.drive.folder(t.drive.lib("Nature/Sunsets")); },
         {exists}, "", "name"},
        {"Default", {0, 1}, "", {}, {allThree}, "Default", "select 0"},
        {"Default", {0, 2}, "Default", {}, {allThree}, "Default", "select 0"},
        {"Default", {}, "Default", {}, {allThree}, "Default", "select 0"},
        // Names that would leave the library, reach below another folder or act as wildcards.
        {"Sunsets\\Evening", {0}, "", sunsetsFolder, {kNotUsable}, "Sunsets\\Evening", "name"},
        {"..\\Escape", {0}, "", {}, {kNotUsable}, "..\\Escape", "name"},
        // ".." names the library's parent, which holds entries.
        {"..", {0}, "Nature\\", nature, {exists}, "", "name"},
        {"x/y", {0}, "", {}, {kNotUsable}, "x/y", "name"},
        {"C:Sunsets", {0}, "", {}, {kNotUsable}, "C:Sunsets", "name"},
        {"Sun?ets", {0}, "", {}, {kNotUsable}, "Sun?ets", "name"},
        {"a|b", {0}, "", {}, {kNotUsable}, "a|b", "name"},
        {"tab\there", {0}, "", {}, {kNotUsable}, "tab\there", "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name '" + c.name + "' target '" + c.target + "'");
        reset();
        if (c.arrange) c.arrange(*this);
        values.TargetGroup = c.target;
        // Taken after the library is arranged and before the dialog opens, so any change made by
        // loading, choosing or a refused OK shows up.
        const Files before = files();
        open();
        choose(c.screens);
        // Reads the target as the dialog has reduced it. In Default mode the name is already
        // filled in and its box disabled, so a user could not type there.
        if (values.TargetGroup != "Default") dialog->txtSetName->setText(QString::fromStdString(c.name));
        // Starts from the OK button, so a focus found on the name box or the first select button
        // must have been moved there by the refusal.
        dialog->cmdOK->setFocus();
        dialog->cmdOK_Click();
        EXPECT_EQ(shown(), c.messages);
        expectRefusalStyle();
        EXPECT_EQ(dialog->txtSetName->text(), c.nameAfter);
        if (!c.focus.empty()) {
            EXPECT_EQ(focused(), c.focus);
        }
        EXPECT_TRUE(dialog->isVisible());
        // QDialog::Rejected is 0 as well, so this value alone would not tell an open dialog from a
        // cancelled one; the visibility check before it does.
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_EQ(files(), before);
        // Nothing may be written outside the library either: not into the Windows folder, nor, for
        // the name "..\Escape", into the root of the drive.
        EXPECT_TRUE(std::filesystem::is_empty(drive.drive() / "WINDOWS"));
        EXPECT_FALSE(std::filesystem::exists(drive.drive() / "Escape"));
        // What was chosen is kept.
        for (int slot : c.screens) EXPECT_TRUE(dialog->imgNewLogos[slot]->showsPicture());
    }
}

TEST_F(NewSet, OkMakesTheSetWhereTheTargetSays) {
    // One attempt that must succeed. `after` lists the whole library, so a stray or missing file
    // fails the case as surely as a wrong one.
    struct Case {
        std::string name;
        std::vector<int> screens;
        std::string target;
        std::function<void(NewSet&)> arrange;
        Files after;
        std::string targetAfter;
    };
    const auto nature = [](NewSet& t) { t.drive.group("Nature"); };
    const auto oldDefault = [](NewSet& t) { t.makeDefault(); };
    // Default is the one name that may replace an existing set, and only when spelled exactly so:
    // "default" is refused in the test before. The replaced set ends with seeds 500 to 502 in
    // place of 200 to 202. With "Nature\" as target a Default is made inside the group, and the
    // root's own keeps its old screens.
    const std::vector<Case> cases = {
        {"Sunsets", {0}, "", {}, {{"Sunsets/logo.sys", "500"}}, "First"},
        {"Sunsets", {0}, "Nature\\", nature,
         {{"Nature/group.txt", "empty"}, {"Nature/Sunsets/logo.sys", "500"}}, "Nature\\"},
        // A set's key as target: the set goes to the root.
        {"Sunsets", {1, 2}, "Old\\", [](NewSet& t) { t.drive.folder(t.drive.lib("Old")); },
         {{"Old/", "folder"}, {"Sunsets/logow.sys", "501"}, {"Sunsets/logos.sys", "502"}}, "First"},
        // Typed as is: the dialog trims nothing, and the file system drops the
        // trailing space (not the leading one), as Windows stores names.
        {" Sunsets ", {2}, "", {}, {{" Sunsets/logos.sys", "502"}}, "First"},
        {"Dusk.", {0}, "Nature\\", nature, {{"Nature/group.txt", "empty"}, {"Nature/Dusk/logo.sys", "500"}}, "Nature\\"},
        {"Default", {0, 1, 2}, "Default", {},
         {{"Default/logo.sys", "500"}, {"Default/logow.sys", "501"}, {"Default/logos.sys", "502"}}, "Default"},
        {"Default", {0, 1, 2}, "Default", oldDefault,
         {{"Default/logo.sys", "500"}, {"Default/logow.sys", "501"}, {"Default/logos.sys", "502"}}, "Default"},
        {"Default", {0, 1, 2}, "", oldDefault,
         {{"Default/logo.sys", "500"}, {"Default/logow.sys", "501"}, {"Default/logos.sys", "502"}}, "First"},
        {"Default", {0, 1, 2}, "Nature\\", [&](NewSet& t) { nature(t); oldDefault(t); },
         {{"Nature/group.txt", "empty"},
          {"Nature/Default/logo.sys", "500"},
          {"Nature/Default/logow.sys", "501"},
          {"Nature/Default/logos.sys", "502"},
          {"Default/logo.sys", "200"},
          {"Default/logow.sys", "201"},
          {"Default/logos.sys", "202"}},
         "Nature\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name '" + c.name + "' target '" + c.target + "'");
        reset();
        if (c.arrange) c.arrange(*this);
        values.TargetGroup = c.target;
        open();
        choose(c.screens);
        // The name box is typed into just where it is enabled; for the Default target the dialog
        // has supplied the name itself.
        if (values.TargetGroup != "Default") dialog->txtSetName->setText(QString::fromStdString(c.name));
        dialog->cmdOK_Click();
        EXPECT_EQ(shown(), std::vector<std::string>{});
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(files(), c.after);
        EXPECT_EQ(values.TargetGroup, c.targetAfter);
        // Whatever folder the copying works in, the current directory must be back at the library
        // once OK is done.
        EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");
    }
}

TEST_F(NewSet, APictureWindowsCannotShowIsConvertedAndTheUserIsTold) {
    open();
    // 400 x 300 in true colour is neither the size nor the depth Windows shows, so this picture
    // has to be converted.
    QImage sun(400, 300, QImage::Format_RGB32);
    sun.fill(QColor(250, 160, 40));
    // QImage does not make missing folders when saving, so the folder has to be there first.
    drive.folder(drive.drive() / "pics");
    ASSERT_TRUE(sun.save(QString::fromStdString((drive.drive() / "pics" / "sun.png").string())));
    dialogs.answerFile(QStringLiteral("C:\\pics\\sun.png"));
    dialog->cmdSelectLogos_Click(0);
    // A usable bitmap between two that need converting: it must not be named in the message.
    choose({1});
    // A picture on Linux, off drive C:, is named by its Linux path, as it is stored.
    const std::filesystem::path night = drive.root() / "Pictures" / "Night\x1b[2J.png";
    drive.folder(night.parent_path());
    ASSERT_TRUE(sun.save(QString::fromStdString(night.string()), "PNG"));
    // Drive Z: stands for the root of the Linux file system, so the host path becomes a Windows
    // one with the prefix and backslashes in place of slashes.
    dialogs.answerFile(QString::fromStdString("Z:" + night.string()).replace('/', '\\'));
    dialog->cmdSelectLogos_Click(2);
    dialog->txtSetName->setText("Sunsets");
    dialog->cmdOK_Click();
    // One message names both converted pictures in slot order. The escape byte in the second name
    // is written out as <1B>, so a control character in a file name does not reach the message as
    // it is.
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Saving Screen Sets|Windows cannot show these pictures as they are:\n  C:\\pics\\sun.png\n  " +
                           (drive.root() / "Pictures" / "Night<1B>[2J.png").string() +
                           "\nThey were converted into screens Windows can show (320 x 400 pixels, 256 colours)."});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::string converted = TestDrive::read(drive.lib("Sunsets") / "logo.sys");
    // The converted file is judged by the program's own screen check, without tying the test to
    // its exact bytes.
    EXPECT_TRUE(checkScreen(converted, converted.size()).showable());
    // A screen Windows can show is still copied byte for byte, and no temporary file stays.
    EXPECT_EQ(TestDrive::read(drive.lib("Sunsets") / "logow.sys"), TestDrive::screenBytes(501));
    // Lists the library's root itself, so a temporary file left beside the new set would be seen
    // whatever its name.
    std::vector<std::string> root;
    for (const auto& entry : std::filesystem::directory_iterator(drive.library()))
        root.push_back(entry.path().filename().string());
    EXPECT_EQ(root, std::vector<std::string>{"Sunsets"});
}

TEST_F(NewSet, AChosenFileGoneBeforeOkIsReportedAndNothingIsMade) {
    open();
    choose({0, 1});
    // The preview was already loaded, so only a fresh look at the file when OK is pressed can
    // notice that it is gone.
    std::filesystem::remove(drive.drive() / "pics" / "slot1.bmp");
    dialog->txtSetName->setText("Sunsets");
    dialog->cmdOK_Click();
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Vistrel|The chosen screen C:\\pics\\slot1.bmp could not be found; nothing was made.\n\n"
                           "read attributes C:\\pics\\slot1.bmp: No such file or directory"});
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Exclamation);
    // The first screen could still have been copied. Nothing is there because every chosen file is
    // checked before the set's folder is made.
    EXPECT_EQ(files(), Files{});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewSet, ACopyThatFailsTakesBackTheNewFolder) {
    open();
    choose({0, 1});
    // Gone as a file between the choice and the copy: the second copy fails.
    std::filesystem::remove(drive.drive() / "pics" / "slot1.bmp");
    // A folder of the same name passes the check that the file exists, so the failure comes later,
    // in the middle of copying, when slot 0 has already gone into the new folder.
    drive.folder(drive.drive() / "pics" / "slot1.bmp");
    dialog->txtSetName->setText("Sunsets");
    dialog->cmdOK_Click();
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Vistrel|The screen C:\\pics\\slot1.bmp could not be copied into C:\\Vistrel\\Sunsets; "
                           "nothing was made.\n\ncopy C:\\pics\\slot1.bmp: it is a folder"});
    // The half-made set is taken away again, including the screen that was copied without trouble.
    EXPECT_EQ(files(), Files{});
    EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");
    EXPECT_TRUE(dialog->isVisible());

    // Fixed, the same OK goes through.
    std::filesystem::remove(drive.drive() / "pics" / "slot1.bmp");
    // Choosing slot 1 again makes its file anew. Slot 0 and the typed name are still there from
    // before, which is why the second OK needs nothing more.
    choose({1});
    dialog->cmdOK_Click();
    EXPECT_EQ(files(), (Files{{"Sunsets/logo.sys", "500"}, {"Sunsets/logow.sys", "501"}}));
}

TEST_F(NewSet, AReplacedDefaultThatCannotBeCompletedSaysSo) {
    makeDefault();
    // Taking away the owner's write permission makes the old file read-only for the program. It is
    // the last of the three, so two screens have been replaced by the time the copy fails.
    std::filesystem::permissions(drive.lib("Default/logos.sys"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    values.TargetGroup = "Default";
    open();
    choose({0, 1, 2});
    dialog->cmdOK_Click();
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "Vistrel|The screen C:\\pics\\slot2.bmp could not be copied into C:\\Vistrel\\Default, "
                           "which is left incomplete.\n\ncopy logos.sys: the file is read-only"});
    // An existing Default is overwritten file by file and not rolled back: the first two screens
    // are the new ones and the third is still seed 202. That is why the message says incomplete
    // and not that nothing was made.
    EXPECT_EQ(files(), (Files{{"Default/logo.sys", "500"}, {"Default/logow.sys", "501"}, {"Default/logos.sys", "202"}}));
    EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewSet, AFolderThatCannotBeMadeIsReported) {
    open();
    choose({0});
    dialog->txtSetName->setText("Sunsets");
    // Locked after the dialog is open and the screen chosen, so the first step to fail is making
    // the set's folder.
    ReadOnlyFolder locked(drive.library());
    // Some environments do not let a folder be made read-only; the failure cannot be brought about
    // there.
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    dialog->cmdOK_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "Vistrel");
    // Only the start is compared, because the reason after the last colon comes from the system
    // and may differ between hosts.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "The set C:\\Vistrel\\Sunsets could not be made.\n\nmake folder C:\\Vistrel\\Sunsets: "))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(files(), Files{});
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(NewSet, CancelAndTheCloseBoxMakeNothing) {
    drive.folder(drive.lib("Old"));
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        values.TargetGroup = "Old\\";
        open();
        // Screens and a name are all in place, so OK would succeed. An empty result can then only
        // be due to leaving the dialog the other way.
        choose({0, 1, 2});
        dialog->txtSetName->setText("Sunsets");
        if (closeBox)
            dialog->close();
        else
            dialog->cmdCancel->click();
        EXPECT_FALSE(dialog->isVisible());
        // Closing by the window's own box must give the same result as the Cancel button, so
        // callers need not tell the two apart.
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(files(), (Files{{"Old/", "folder"}}));
        // The target was "Old\", a set and not a group, and loading reduced it to "First". Leaving
        // without OK does not bring the earlier value back.
        EXPECT_EQ(values.TargetGroup, "First");
    }
}

}  // namespace
