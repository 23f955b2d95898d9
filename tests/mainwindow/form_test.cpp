// The main window as it is designed, before it loads: its control table and
// its menu tree.

#include <QKeySequence>
#include <QMenuBar>
#include <map>

#include "assets/icons/IconArt.h"
#include "tests/fixtures/FormContract.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;

// Adds nothing to the fixture and only gives these tests their name. The first two build their own
// frmVistrel and look at it unloaded; the last one uses the fixture's window after start().
class Form : public MainWindowTest {};

// Positions and sizes are in twips, as in the form's design, so a control that is moved on purpose
// has to be changed in this table too.
TEST_F(Form, ControlsWhereTheTableSays) {
    // Built on the fixture's values, drive and dialogs, but neither start() nor Form_Load runs, so
    // what is checked is the constructor's work alone.
    frmVistrel form(*values, drive.fs(), *dialogs);
    EXPECT_EQ(form.windowTitle(), "Vistrel");
    EXPECT_EQ(form.surface->size(), QSize(twips(8895), twips(5205)));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowIcon().isNull());
    // QIcon can scale a larger picture down to the size asked for, so each size must also be
    // listed as available: 16, 32 and 48 each need a picture of their own.
    for (const int size : {16, 32, 48}) {
        EXPECT_TRUE(form.windowIcon().availableSizes().contains(QSize(size, size))) << size;
        EXPECT_EQ(form.windowIcon().pixmap(size).toImage(), programIcon(size).toImage()) << size;
    }

    // The label rows give a position only; the other rows give width and height as well.
    std::vector<ControlSpec> table = {
        {form.TreeView1, "", 120, 120, 3735, 4815},
        {form.picBackground, "", 2280, 3480, 135, 135},
        {form.lblNewSet, "New Logo Settings", 3960, 120},
        {form.cmdSetCur, "Set as Current", 7320, 120, 1455, 375},
        {form.lblCurSet, "Current Logo Settings", 3960, 2640},
        {form.cmdRestore, "Restore originals", 7320, 2640, 1455, 375},
    };
    const char* const captions[] = {"Logo.sys", "Logow.sys", "Logos.sys"};
    // Slots are 1680 twips apart: pictures start at 3960, 5640 and 7320, the last ending at 8775,
    // which leaves the same 120 at the right edge as the tree has at the left. The current row
    // repeats the new row 2520 lower (600 to 3120, 2160 to 4680), as do the headings and buttons.
    for (int slot = 0; slot < 3; ++slot) {
        table.push_back({form.imgNewLogos[slot], "", 3960 + 1680 * slot, 600, 1455, 1455});
        table.push_back({form.lblNewLogos[slot], captions[slot], 4320 + 1680 * slot, 2160});
        table.push_back({form.imgCurLogos[slot], "", 3960 + 1680 * slot, 3120, 1455, 1455});
        table.push_back({form.lblCurLogos[slot], captions[slot], 4320 + 1680 * slot, 4680});
    }
    expectControls(table);

    // The form is never shown here, so isVisible() would be false for every control; isHidden() is
    // true only for a child that was hidden explicitly.
    EXPECT_TRUE(form.picBackground->isHidden());
    // family() gives the family asked for, so this passes where the font is not installed.
    // pointSize() is -1 for a font set in pixels, so the size has to be set in points.
    for (const QLabel* heading : {form.lblNewSet, form.lblCurSet}) {
        EXPECT_EQ(heading->font().family(), "Times New Roman");
        EXPECT_EQ(heading->font().pointSize(), 12);
        EXPECT_TRUE(heading->font().bold());
    }
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(form.imgNewLogos[slot]->picture().isNull());
        EXPECT_TRUE(form.imgCurLogos[slot]->picture().isNull());
    }
}

TEST_F(Form, MenuTreeAtStart) {
    frmVistrel form(*values, drive.fs(), *dialogs);
    EXPECT_EQ(menuLines(form.menuBar()->actions()), (Lines{
                                                        "&Vistrel",
                                                        "  &New Set...",
                                                        "  New &Group...",
                                                        "  &Add To Group... (hidden)",
                                                        "  - (hidden)",
                                                        "  &Delete Set (hidden)",
                                                        "  &Leave Out of Random (hidden)",
                                                        "  Delete Group (hidden)",
                                                        "  Remove Group (hidden)",
                                                        "  -",
                                                        "  Remake &Original Set",
                                                        "  Create &Default Set...",
                                                        "  -",
                                                        "  &Randomize Sets (checked)",
                                                        "  &Import Screens...",
                                                        "  &Undo Install", "  R&edo Install",
                                                        "  &Windows Drive...",
                                                        "  -",
                                                        "  E&xit",
                                                        "&Customize",
                                                        "  &Colors",
                                                        "    &Background",
                                                        "    &Headings",
                                                        "    &Image Labels",
                                                        "  &Background Image",
                                                        "&Help",
                                                        "  &About",
                                                    }));
    // The tree's pop-up menu is never in the menu bar.
    EXPECT_EQ(form.mnuTree->title(), "Tree Popup");
    // The same eight entries, in the same order, as the first menu begins with, but here none is
    // hidden at the start.
    EXPECT_EQ(menuLines(form.mnuTree->actions()), (Lines{"&New Set...", "New &Group...", "&Add To Group...", "-",
                                                        "&Delete Set", "&Leave Out of Random", "Delete Group",
                                                        "Remove Group"}));
}

// The access keys of the first menu's visible items after a click on each
// kind of node. Only the two items the program was designed with share one
// (D for Delete Set and Create Default Set); every item added to the menu has
// a key of its own, so Alt+V, W, Enter opens Windows Drive and never deletes
// a set.
TEST_F(Form, EveryAddedItemOfTheFirstMenuHasAnAccessKeyOfItsOwn) {
    makeOriginals();
    drive.group("G");
    makeSet("G/Moon", {0, 1, 2});
    makeSet("Sun", {0, 1, 2});
    start();
    // Gives the key as text, such as Alt+D for "&Delete Set", and an empty string for a caption
    // without an ampersand, such as "Delete Group".
    const auto keyOf = [](const QString& caption) { return QKeySequence::mnemonic(caption).toString().toStdString(); };
    // The root, a group, a set in a group, a set at the top level and the Originals; each click
    // changes which items are visible, so the keys are gathered anew.
    for (const std::string key : {"First", "G\\", "G\\Moon\\", "Sun\\", "Originals\\"}) {
        click(key);
        std::map<std::string, std::vector<std::string>> byKey;
        for (QAction* item : window->mnuLogo->actions())
            if (item->isVisible() && !item->isSeparator() && !keyOf(item->text()).empty())
                byKey[keyOf(item->text())].push_back(item->text().toStdString());
        for (const auto& [letter, items] : byKey) {
            // D is the one shared key, and its exact items are checked after this loop.
            if (letter == keyOf(QStringLiteral("&D"))) continue;
            EXPECT_EQ(items.size(), 1u) << key << ": " << letter << " is the key of " << ::testing::PrintToString(items);
        }
        // The Originals count as a set here, since Delete Set is visible on them too; on the root
        // and on a group D belongs to Create Default Set alone.
        const bool setNode = key == "G\\Moon\\" || key == "Sun\\" || key == "Originals\\";
        EXPECT_EQ(byKey[keyOf(QStringLiteral("&D"))],
                  setNode ? Lines({"&Delete Set", "Create &Default Set..."}) : Lines({"Create &Default Set..."}))
            << key;
        // Were the item hidden or its key changed, the lookup would give an empty list and fail
        // here, which the loop above would not notice.
        EXPECT_EQ(byKey[keyOf(QStringLiteral("&W"))], Lines({"&Windows Drive..."})) << key;
    }
}

}  // namespace
