/*
 * Moves sets into groups through the dialog, on a library of real files, and then compares the
 * folders, the messages and the main tree. A test lays out the library, calls start() to bring up
 * the main window, clicks a set in the main tree and then opens the dialog. That order matters,
 * because the dialog works from the values the window gathered at its last rebuild and from the
 * target the click left there. Most tests build the dialog directly with open(), while
 * throughMenu() runs it modally, as needed to see the main tree afterwards.
 */
#include <QTimer>
#include <functional>
#include <map>

#include "dialogs/frmMoveSet.h"
#include "platform/toolkit/Twips.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;
using Seeds = std::vector<int>;

class MoveSet : public MainWindowTest {
public:
    // Lets the cases of a table share one fixture. The working directory is set again because the
    // folder it may have pointed to has just been deleted and remade. The window, values and
    // messages are left alone, so a case has to call start() after laying out its files.
    void reset() {
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
    }

    // The dialog as the main window opens it, on the values of its last rebuild.
    std::unique_ptr<frmMoveSet> open() {
        // Dereferences values and dialogs, so the tests call start() before they come here.
        return std::make_unique<frmMoveSet>(*values, drive.fs(), *dialogs, window.get());
    }
    // The dialog's nodes as "indent text [key]", and whether the root is expanded.
    static Lines dialogTree(const frmMoveSet& dialog) {
        Lines lines;
        // Anything with a parent is indented by one step, whatever its depth, which is enough for
        // groups directly under the root. A group Art comes out as two spaces and "Art [Art\]".
        for (const QModelIndex& at : inTreeOrder(*dialog.TreeView1))
            lines.push_back(std::string(at.parent().isValid() ? "  " : "") + at.data().toString().toStdString() + " [" +
                            keyOf(at) + "]");
        return lines;
    }
    // Stands in for a mouse click on the node with exactly this text. Setting the current index
    // does not emit clicked, so the signal is sent by hand after the highlight has moved. The
    // search covers the whole tree without a hit limit, and the text has to be unique: with no
    // match or several, the assertion fails and leaves this function without clicking.
    static void clickNode(frmMoveSet& dialog, const std::string& text) {
        const NodeModel& nodes = dialog.TreeView1->nodes();
        const QModelIndexList found = nodes.match(nodes.index(0, 0), Qt::DisplayRole, QString::fromStdString(text), -1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text;
        dialog.TreeView1->setCurrentIndex(found.front());
        emit dialog.TreeView1->clicked(found.front());
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const MessageRequest& m : dialogs->messages) out.push_back((m.title + "|" + m.text).toStdString());
        return out;
    }
    bool has(const std::string& relative) const { return std::filesystem::exists(drive.lib(relative)); }
    // Reports a folder's three screens as seeds, so that a test can tell which bytes ended up
    // where. 0 means the file is missing and -1 that it holds something unexpected. Otherwise it
    // is 100 or 500 plus the slot: a set made with slot 1 alone reads {0, 101, 0}. The slot is
    // part of the seed, so a screen that landed under another slot's name reads -1 rather than
    // passing.
    Seeds screensIn(const std::string& folder) const {
        static const char* const names[] = {"logo.sys", "logow.sys", "logos.sys"};
        Seeds seeds;
        for (int slot = 0; slot < 3; ++slot) {
            const std::string bytes = TestDrive::read(drive.lib(folder) / names[slot]);
            int seed = bytes == "<missing>" ? 0 : -1;
            for (int base : {100, 500})
                if (bytes == TestDrive::screenBytes(base + slot)) seed = base + slot;
            seeds.push_back(seed);
        }
        return seeds;
    }
};

TEST_F(MoveSet, ListsTheGroupsOfTheLastRebuildUnderACollapsedRoot) {
    makeOriginals();
    drive.group("Zoo");
    drive.group("Art");
    makeSet("Art/Inside", {0});
    makeSet("Sun", {0, 1, 2});
    drive.group("Gone");
    start();
    // Since the rebuild: a new group, and a group that lost its marker.
    drive.group("Later");
    std::filesystem::remove(drive.lib("Gone/group.txt"));
    // Picks the set to move. The dialog has no control for that; it goes by the target this click
    // leaves in the shared values.
    click("Sun\\");

    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Move sET");
    EXPECT_EQ(dialog->lblMoveSet->text(), "Move the current Set to:");
    EXPECT_EQ(dialog->size(), QSize(twips(2895), twips(3255)));
    EXPECT_EQ(dialog->TreeView1->geometry(), twipsRect(120, 480, 2655, 2175));
    EXPECT_EQ(dialog->cmdSelect->geometry(), twipsRect(120, 2760, 1215, 375));
    EXPECT_EQ(dialog->cmdCancel->geometry(), twipsRect(1560, 2760, 1215, 375));
    EXPECT_EQ(dialog->cmdSelect->text(), "Select");
    EXPECT_EQ(dialog->cmdCancel->text(), "Cancel");
    // A group is listed if it was in the last rebuild and still has its marker: Later fails the
    // first condition and Gone the second. The sets Sun and Art/Inside do not appear, and Art
    // comes before Zoo although it was made after it.
    EXPECT_EQ(dialogTree(*dialog), (Lines{"Vistrel Groups [First]", "  Art [Art\\]", "  Zoo [Zoo\\]"}));
    EXPECT_FALSE(dialog->TreeView1->isExpanded(dialog->TreeView1->nodes().index(0, 0)));
    EXPECT_FALSE(dialog->cmdSelect->isEnabled());
    EXPECT_TRUE(dialog->cmdCancel->isEnabled());
}

TEST_F(MoveSet, SelectNeedsAGroupAndDoesNothingOnTheRoot) {
    makeOriginals();
    drive.group("G");
    makeSet("Sun", {0, 1, 2});
    start();
    click("Sun\\");
    auto dialog = open();
    // show() rather than exec() lets the test carry on while the dialog is open, and makes
    // isVisible() tell whether Select closed it.
    dialog->show();

    clickNode(*dialog, "Vistrel Groups");
    EXPECT_FALSE(dialog->cmdSelect->isEnabled());
    clickNode(*dialog, "G");
    EXPECT_TRUE(dialog->cmdSelect->isEnabled());
    // Going back to the root does not disable Select again. The click below therefore does reach
    // the dialog with the root's text as the chosen group, and has to be ignored without a
    // message.
    clickNode(*dialog, "Vistrel Groups");
    EXPECT_TRUE(dialog->cmdSelect->isEnabled());
    EXPECT_EQ(dialog->ChosenGroup, "Vistrel Groups");

    dialog->cmdSelect->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(screensIn("Sun"), (Seeds{100, 101, 102}));
    EXPECT_FALSE(has("G/Sun"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(MoveSet, KeysChooseTheHighlightedGroup) {
    makeOriginals();
    drive.group("G");
    drive.group("H");
    makeSet("Sun", {0, 1, 2});
    start();
    click("Sun\\");
    auto dialog = open();
    dialog->show();

    press(dialog->TreeView1, Qt::Key_Home);
    press(dialog->TreeView1, Qt::Key_Right);  // opens the root
    EXPECT_EQ(dialog->ChosenGroup, "Vistrel Groups");
    EXPECT_FALSE(dialog->cmdSelect->isEnabled());
    // End goes to the last visible node, so it reaches H only because the root was opened before.
    // No clicked signal is sent in this test; the choice has to follow the highlight alone.
    press(dialog->TreeView1, Qt::Key_End);
    EXPECT_EQ(dialog->ChosenGroup, "H");
    press(dialog->TreeView1, Qt::Key_Up);
    EXPECT_EQ(dialog->ChosenGroup, "G");
    EXPECT_EQ(highlightedKey(*dialog->TreeView1), "G\\");
    dialog->cmdSelect->click();
    EXPECT_EQ(screensIn("G/Sun"), (Seeds{100, 101, 102}));
}

TEST_F(MoveSet, MovingIntoAGroup) {
    struct Case {
        const char* name;
        std::function<void(MoveSet&)> arrange;  // besides Originals and the groups G and H
        std::string set;                         // the node clicked in the main tree
        std::string group;                       // the group chosen in the dialog
        std::map<std::string, Seeds> screens;    // afterwards
        // Paths relative to the library that must be absent and present after the move.
        std::vector<std::string> gone, kept;
        std::vector<std::string> shown;  // messages, "title|text"
        // False for a refused move, after which the dialog stays open for another choice.
        bool closes = true;
    };
    const std::vector<Case> cases = {
        {"a top-level set", [](MoveSet& t) { t.makeSet("Sun", {0, 1, 2}); }, "Sun\\", "G",
         {{"G/Sun", {100, 101, 102}}}, {"Sun"}, {}, {}},
        {"a set lacking screens moves with those it has", [](MoveSet& t) { t.makeSet("Sun", {1}); }, "Sun\\", "G",
         {{"G/Sun", {0, 101, 0}}}, {"Sun"}, {}, {}},
        {"a set in a group moves by its own name", [](MoveSet& t) { t.makeSet("H/Moon", {0, 2}); }, "H\\Moon\\", "G",
         {{"G/Moon", {100, 0, 102}}}, {"H/Moon"}, {"H/group.txt"}, {}},
        {"a name the group already holds is refused",
         [](MoveSet& t) {
             // The names differ in case alone and still clash. Seed 500 marks the screen the group
             // already had, so the check below shows that it was not overwritten by the incoming
             // 100.
             t.makeSet("Sun", {0, 1, 2});
             t.makeScreens("G/sun", {0}, 500);
         },
         "Sun\\", "G", {{"Sun", {100, 101, 102}}, {"G/sun", {500, 0, 0}}}, {}, {},
         {"Vistrel|The group G already holds a set or file named Sun. Nothing was moved."}, false},
        {"other files stay behind and are named",
         [](MoveSet& t) {
             // The screens move but the old folder cannot go while it holds a foreign file. It is
             // therefore expected to exist with no screens left, {0, 0, 0}, and the dialog closes
             // because the move itself was done.
             t.makeSet("Sun", {0, 1, 2});
             t.drive.file(t.drive.lib("Sun/notes.txt"), "mine");
         },
         "Sun\\", "G", {{"G/Sun", {100, 101, 102}}, {"Sun", {0, 0, 0}}}, {}, {"Sun/notes.txt"},
         {"Vistrel|The set was moved, but not completely.\n\n"
          "C:\\Vistrel\\Sun was left in place: it still holds notes.txt."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeOriginals();
        drive.group("G");
        drive.group("H");
        // Has to come before start(), so that the rebuild sees the set and the click below finds
        // its node.
        c.arrange(*this);
        start();
        click(c.set);
        auto dialog = open();
        dialog->show();
        clickNode(*dialog, c.group);
        dialog->cmdSelect->click();
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        for (const auto& [folder, seeds] : c.screens) EXPECT_EQ(screensIn(folder), seeds) << folder;
        for (const std::string& path : c.gone) EXPECT_FALSE(has(path)) << path;
        for (const std::string& path : c.kept) EXPECT_TRUE(has(path)) << path;
        EXPECT_EQ(shown(), c.shown);
        // A move must leave the working directory at the library, where reset() put it.
        EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");
    }
}

TEST_F(MoveSet, SetsThatCannotBeMovedAreRefusedBeforeTheDialogOpens) {
    struct Case {
        const char* name;
        std::function<void(MoveSet&)> select;  // leaves TargetGroup as the user's actions would
        std::string message;
    };
    // Several targets lead to the same refusal. Default is recognised both as the clicked key with
    // its backslash and as the bare word, and an empty choice is treated like the root's key
    // "First".
    const std::vector<Case> cases = {
        {"Originals", [](MoveSet& t) { t.click("Originals\\"); }, "Your Originals set cannot be moved into a group."},
        {"Default", [](MoveSet& t) { t.click("Default\\"); }, "Your Default set cannot be moved into a group."},
        {"after Create Default Set", [](MoveSet& t) { t.values->TargetGroup = "Default"; },
         "Your Default set cannot be moved into a group."},
        {"nothing chosen", [](MoveSet&) {}, "Click the set you want to move in the tree first."},
        {"the root, right-clicked", [](MoveSet& t) { t.values->TargetGroup = "First"; },
         "Click the set you want to move in the tree first."},
        {"a group", [](MoveSet& t) { t.click("H\\"); }, "A group cannot be put into another group."},
        {"a set deleted meanwhile",
         [](MoveSet& t) {
             // The click leaves the set's key in the values, and deleting the folder afterwards
             // does not change it. The refusal therefore has to come from looking at the disk.
             t.click("Sun\\");
             std::filesystem::remove_all(t.drive.lib("Sun"));
         },
         "The set C:\\Vistrel\\Sun is no longer in the library."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeOriginals();
        makeDefault();
        drive.group("G");
        drive.group("H");
        makeSet("Sun", {0, 1, 2});
        start();
        c.select(*this);
        auto dialog = open();
        // exec() has to return by itself. Nothing in this test would close the dialog, so if it
        // did open, the test would hang here.
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(shown(), (std::vector<std::string>{"Vistrel|" + c.message}));
        EXPECT_EQ(dialogs->messages.front().icon, MessageIcon::Exclamation);
        // Nothing refused may turn up in G, and the next line checks that the protected sets and
        // the group are still in place.
        EXPECT_FALSE(has("G/Originals") || has("G/Default") || has("G/Sun") || has("G/H"));
        EXPECT_TRUE(has("Originals/logo.sys") && has("Default/logo.sys") && has("H/group.txt"));
    }
}

// Opens the dialog from the main menu, runs inside on it, and returns once it is closed.
void throughMenu(MoveSet& t, const std::function<void(frmMoveSet&)>& inside) {
    QTimer timer;
    timer.setSingleShot(true);
    // trigger() does not return until the modal dialog is closed, so the work on the dialog has to
    // run from inside its event loop. The timer is started beforehand and fires once that loop is
    // running.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmMoveSet*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inside(*dialog);
        // Without this a callback that leaves the dialog open would keep trigger() from ever
        // returning.
        if (dialog->isVisible()) dialog->close();
    });
    timer.start(0);
    t.window->mnuLogoAddToGroup->trigger();
}

TEST_F(MoveSet, TheMainTreeShowsTheMovedSetUnderItsGroup) {
    makeOriginals();
    drive.group("G");
    makeSet("G/Moon", {0, 1, 2});
    makeSet("Sun", {0, 1, 2});
    start();
    click("Sun\\");
    throughMenu(*this, [](frmMoveSet& dialog) {
        MoveSet::clickNode(dialog, "G");
        dialog.cmdSelect->click();
    });
    EXPECT_EQ(treeLines(), (Lines{"Vistrel Sets [First] 1", "  G [G\\] 2", "    Moon [G\\Moon\\] 3",
                                  "    Sun [G\\Sun\\] 3", "Originals [Originals\\] 1"}));
    // The move does not rewrite the target: it still holds the key that was clicked, although the
    // set's node is now G\Sun\.
    EXPECT_EQ(values->TargetGroup, "Sun\\");
}

TEST_F(MoveSet, CancelMovesNothing) {
    makeOriginals();
    drive.group("G");
    makeSet("Sun", {0, 1, 2});
    start();
    click("Sun\\");
    throughMenu(*this, [](frmMoveSet& dialog) {
        MoveSet::clickNode(dialog, "G");
        dialog.cmdCancel->click();
    });
    EXPECT_EQ(screensIn("Sun"), (Seeds{100, 101, 102}));
    EXPECT_FALSE(has("G/Sun"));
    // The number at the end of a line does not follow depth: Sun has 3 here directly below the
    // root and also 3 inside G in the test above.
    EXPECT_EQ(treeLines(), (Lines{"Vistrel Sets [First] 1", "  G [G\\] 2", "  Sun [Sun\\] 3",
                                  "Originals [Originals\\] 1"}));
}

}  // namespace
