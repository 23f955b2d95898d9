/*
 * Checks the library tree the main window builds from folders on a test drive. Each test lays out
 * folders, calls start() for a window, and compares treeLines(), where indentation shows depth and
 * the brackets hold a node's key. Later changes to the drive or the window are followed by
 * Form_Activate(), which rebuilds the tree in the same window.
 */
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;

class Tree : public MainWindowTest {};

TEST_F(Tree, EmptyLibraryShowsRootOriginalsAndDefaultOnlyWhenItExists) {
    start();
    EXPECT_EQ(treeLines(), (Lines{"Vistrel Sets [First] 1", "Originals [Originals\\] 1"}));
    EXPECT_TRUE(isExpanded("First"));

    // Made after start(), so the node can only come from the rebuild; an empty folder is enough to
    // bring it.
    drive.folder(drive.lib("Default"));
    window->Form_Activate();
    EXPECT_EQ(treeLines(),
              (Lines{"Vistrel Sets [First] 1", "Originals [Originals\\] 1", "Default [Default\\] 1"}));
}

TEST_F(Tree, GroupsFirstThenSetsInCharacterOrder) {
    drive.folder(drive.lib("Originals"));
    drive.group("Zebra");
    drive.folder(drive.lib("Zebra/Moon"));
    drive.folder(drive.lib("Zebra/Default"));  // reserved inside a group too
    drive.folder(drive.lib("apple"));
    drive.folder(drive.lib("Sunset"));
    drive.folder(drive.lib("Sun"));
    drive.group("Empty");
    drive.group("Last");
    drive.folder(drive.lib("Last/Only"));  // the list ends with a set in a group
    // A plain file in the library must not become a node, nor must the hidden folder made next.
    drive.file(drive.lib("notes.txt"));
    drive.folder(drive.lib("Hidden"));
    drive.hide(drive.lib("Hidden"));
    start();
    // Capitals sort before small letters, so apple comes after Sunset, and a name comes before a
    // longer one it begins: Sun, then Sunset.
    EXPECT_EQ(treeLines(), (Lines{
                               "Vistrel Sets [First] 1",
                               "  Empty [Empty\\] 2",
                               "  Last [Last\\] 2",
                               "    Only [Last\\Only\\] 3",
                               "  Zebra [Zebra\\] 2",
                               "    Moon [Zebra\\Moon\\] 3",
                               "  Sun [Sun\\] 3",
                               "  Sunset [Sunset\\] 3",
                               "  apple [apple\\] 3",
                               "Originals [Originals\\] 1",
                           }));
    EXPECT_FALSE(isExpanded("Zebra\\"));
}

TEST_F(Tree, ASetFolderHoldingFoldersShowsThemBeneathIt) {
    // Nature is not made with group(), so it keeps the 3 of a set and sorts among the sets, though
    // it has a child.
    drive.folder(drive.lib("Nature/extras"));
    drive.folder(drive.lib("Plain"));
    start();
    EXPECT_EQ(treeLines(), (Lines{
                               "Vistrel Sets [First] 1",
                               "  Nature [Nature\\] 3",
                               "    extras [Nature\\extras\\] 3",
                               "  Plain [Plain\\] 3",
                               "Originals [Originals\\] 1",
                           }));
}

TEST_F(Tree, RebuildEmptiesTheSelectionAndFollowsTheShortcut) {
    drive.folder(drive.lib("Set"));
    start();
    EXPECT_FALSE(window->mnuLogoRandomize->isChecked());
    // Selects something first, so that the empty key after the rebuild proves the selection was
    // cleared.
    click("Set\\");
    EXPECT_EQ(window->SelectedKey, "Set\\");

    drive.file(drive.root() / "startup" / "Shufflewick.lnk");
    window->Form_Activate();
    EXPECT_EQ(window->SelectedKey, "");
    EXPECT_TRUE(window->mnuLogoRandomize->isChecked());
}

TEST_F(Tree, FoldersPastTheLimitAreLeftOutAndTheUserIsTold) {
    drive.folder(drive.lib("Originals"));
    for (const char* name : {"A", "B", "C", "D"}) drive.folder(drive.lib(name));
    start();
    // Set after start(), whose build ran without a message. With four sets and a limit of 3, one
    // is left out; Originals takes no place in the limit.
    window->setListLimit = 3;
    window->Form_Activate();
    EXPECT_EQ(treeLines().size(), 5u);  // root, three sets, Originals
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              "The library holds more folders than Vistrel can list. Folders left out of the tree: 1.");
    window->Form_Activate();  // told once, not at every rebuild
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

}  // namespace
