/*
 * Selects nodes in the library tree by click, key press and right button, and checks what follows:
 * the three previews, the paths and target kept in the program-wide values, and the menus. A test
 * lays out sets, groups and fall-back folders on the test drive, calls start() and then acts on a
 * node by its key, a library path ending in a backslash, or "First" for the root. Screens carry
 * seeds that tell their source, so a number in previews() or installedOnDisk() shows which folder
 * a screen came from. Activating the window clears the selection, so a test must select again
 * after it.
 */
#include "tests/fixtures/MainWindowFixture.h"

#include <functional>

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;

class Selection : public MainWindowTest {};

// Fall-back goes screen by screen: the set's own file, then Default, then Originals. It applies
// only if the set has at least one screen of its own, and Originals as the selected set does not
// borrow from Default. With no source for a screen, its path still points into the selected set.
TEST_F(Selection, FallBackScreens) {
    struct Case {
        const char* name;
        std::function<void(Selection&)> arrange;
        std::string key;
        // In the order logo, logow, logos. The hundreds give the source: 100 the set, 200 Default,
        // 300 Originals, so {100, 201, 302} takes one from each; 0 is an empty preview.
        std::vector<int> shown;
        std::vector<std::string> paths;  // relative to the library
    };
    const std::vector<Case> cases = {
        {"all three own", [](Selection& t) { t.makeSet("Set", {0, 1, 2}); t.makeDefault(); }, "Set\\",
         {100, 101, 102}, {"Set\\logo.sys", "Set\\logow.sys", "Set\\logos.sys"}},
        {"Default fills in", [](Selection& t) { t.makeSet("Set", {0}); t.makeDefault(); t.makeOriginals(); }, "Set\\",
         {100, 201, 202}, {"Set\\logo.sys", "Default\\logow.sys", "Default\\logos.sys"}},
        {"Originals fill in", [](Selection& t) { t.makeSet("Set", {0}); t.makeOriginals(); }, "Set\\",
         {100, 301, 302}, {"Set\\logo.sys", "Originals\\logow.sys", "Originals\\logos.sys"}},
        {"a Default lacking a screen gives way to Originals there",
         [](Selection& t) { t.makeSet("Set", {0}); t.makeDefault({0, 1}); t.makeOriginals(); }, "Set\\",
         {100, 201, 302}, {"Set\\logo.sys", "Default\\logow.sys", "Originals\\logos.sys"}},
        {"no fall-back", [](Selection& t) { t.makeSet("Set", {0}); t.drive.folder(t.drive.lib("Originals")); }, "Set\\",
         {100, 0, 0}, {"Set\\logo.sys", "Set\\logow.sys", "Set\\logos.sys"}},
        {"none of its own", [](Selection& t) { t.drive.folder(t.drive.lib("Set")); t.makeDefault(); t.makeOriginals(); },
         "Set\\", {0, 0, 0}, {"Set\\logo.sys", "Set\\logow.sys", "Set\\logos.sys"}},
        {"Originals never take Default", [](Selection& t) { t.makeOriginals({0, 2}); t.makeDefault(); }, "Originals\\",
         {300, 0, 302}, {"Originals\\logo.sys", "Originals\\logow.sys", "Originals\\logos.sys"}},
        {"capitals are not the set's own",
         [](Selection& t) {
             // File names are matched by case here, so this file does not count as the set's
             // logo.sys and Default's 200 is shown in its place.
             t.drive.screen(t.drive.lib("Set/LOGO.SYS"), 100);
             t.makeSet("Set", {1, 2});
             t.makeDefault();
         },
         "Set\\", {200, 101, 102}, {"Default\\logo.sys", "Set\\logow.sys", "Set\\logos.sys"}},
        {"all in capitals",
         [](Selection& t) {
             // With no name matching, the set counts as having no screens of its own, so even a
             // full Default is not used.
             for (const char* n : {"LOGO.SYS", "LOGOW.SYS", "LOGOS.SYS"}) t.drive.screen(t.drive.lib("Set") / n, 1);
             t.makeDefault();
         },
         "Set\\", {0, 0, 0}, {"Set\\logo.sys", "Set\\logow.sys", "Set\\logos.sys"}},
        {"a hidden system Default screen is taken all the same",
         [](Selection& t) {
             t.makeSet("Set", {0});
             t.makeDefault();
             t.makeOriginals();
             // Marks the file as system as well as hidden. Default's logow is still chosen, and
             // the attribute check in the loop expects it to be plain afterwards.
             t.drive.hide(t.drive.lib("Default/logow.sys"), true);
         },
         "Set\\", {100, 201, 202}, {"Set\\logo.sys", "Default\\logow.sys", "Default\\logos.sys"}},
        {"a Default lacking a screen leaves it to the Originals",
         [](Selection& t) { t.makeSet("Set", {0}); t.makeDefault({0, 2}); t.makeOriginals(); }, "Set\\",
         {100, 301, 202}, {"Set\\logo.sys", "Originals\\logow.sys", "Default\\logos.sys"}},
        {"set in a group", [](Selection& t) { t.drive.group("G"); t.makeSet("G/S", {0, 1, 2}); }, "G\\S\\",
         {100, 101, 102}, {"G\\S\\logo.sys", "G\\S\\logow.sys", "G\\S\\logos.sys"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also deletes the folder the process is working in. The library must be made again
        // and entered again before start(), because start-up takes the library's place from the
        // working directory.
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        c.arrange(*this);
        // A plain file by this name is enough to stop start-up from making an Originals folder,
        // and it holds no screens that could join in the fall-back.
        if (!std::filesystem::exists(drive.lib("Originals"))) drive.file(drive.lib("Originals"));
        start();
        click(c.key);
        EXPECT_EQ(previews(), c.shown);
        EXPECT_EQ(values->NewLogoPath, "C:\\Vistrel\\" + c.paths[0]);
        EXPECT_EQ(values->NewLogowPath, "C:\\Vistrel\\" + c.paths[1]);
        EXPECT_EQ(values->NewLogosPath, "C:\\Vistrel\\" + c.paths[2]);
        EXPECT_EQ(values->TargetGroup, c.key);
        EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"}));
        // Every screen shown is a plain file afterwards.
        for (const std::string& path : {values->NewLogoPath, values->NewLogowPath, values->NewLogosPath}) {
            // An empty preview's path names a file that does not exist, so it has no attributes to
            // check.
            auto attributes = drive.fs().attributes(path);
            if (!attributes) continue;
            EXPECT_FALSE(attributes->hidden || attributes->system) << path;
        }
    }
}

// A screen that previewing cannot make plain (behind a link, where nothing is
// changed) is one that Set as Current passes over; a Default folder that is
// hidden is one Set as Current still takes from. The preview shows what Set
// as Current then installs.
TEST_F(Selection, ThePreviewShowsWhatSetAsCurrentInstalls) {
    const std::filesystem::path outside = drive.root() / "outside";
    const struct {
        const char* name;
        std::function<void(Selection&)> arrange;
        std::string key;
        std::vector<int> shown;
    } cases[] = {
        {"a hidden Default screen behind a link",
         [&](Selection& t) {
             // The set owns logo alone. Default's logow is hidden behind the link and so passed
             // over for Originals' 301, while its logos is not hidden and still gives 202.
             t.makeSet("Set", {0});
             t.makeOriginals();
             // The path starts at the library, which lies two folders below the drive's root, so
             // this lands in the outside folder.
             t.makeScreens("../../outside/Default", {0, 1, 2}, 200);
             t.drive.hide(outside / "Default" / "logow.sys");
             std::filesystem::create_directory_symlink(outside / "Default", t.drive.lib("Default"));
         },
         "Set\\", {100, 301, 202}},
        {"a hidden screen of the set's own behind a link",
         [&](Selection& t) {
             t.makeOriginals();
             t.makeDefault();
             // The set owns logo and logow, but the hidden logo cannot be used, so Default's 200
             // replaces a screen the set does have. The result is 200, 101, 202.
             t.makeScreens("../../outside/Linked", {0, 1}, 100);
             t.drive.hide(outside / "Linked" / "logo.sys");
             std::filesystem::create_directory_symlink(outside / "Linked", t.drive.lib("Linked"));
         },
         "Linked\\", {200, 101, 202}},
        {"a hidden Default folder",
         [](Selection& t) {
             t.makeSet("Set", {0});
             t.makeOriginals();
             t.makeDefault();
             t.drive.hide(t.drive.lib("Default"));
         },
         "Set\\", {100, 201, 202}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the library takes away the link but not the folder it points to, so that one is
        // cleared separately.
        std::filesystem::remove_all(outside);
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        c.arrange(*this);
        start();
        click(c.key);
        EXPECT_EQ(previews(), c.shown);
        window->cmdSetCur_Click();
        // The same numbers are expected on disk as in the previews, so a difference between the
        // two ways of choosing a screen fails here.
        EXPECT_EQ(installedOnDisk(), c.shown);
    }
}

TEST_F(Selection, KeysMoveTheSelectionAndTheCommandsActOnTheHighlightedNode) {
    makeOriginals();
    installAll();
    drive.group("Holiday");
    makeSet("Holiday/Beach", {0, 1, 2});
    // Seeds from 500 keep this set apart from Night Sky, whose screens are 100 to 102. Otherwise
    // previews that stayed on the old set would pass.
    makeScreens("Mountains", {0, 1, 2}, 500);
    makeSet("Night Sky", {0, 1, 2});
    start();
    click("Mountains\\");
    press(Qt::Key_Down);
    EXPECT_EQ(highlighted(), "Night Sky\\");
    EXPECT_EQ(window->SelectedKey, "Night Sky\\");
    EXPECT_EQ(values->TargetGroup, "Night Sky\\");
    EXPECT_EQ(previews(), (std::vector<int>{100, 101, 102}));
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{100, 101, 102}));

    struct Step {
        int key;
        QString text;
        std::string selected;
        Lines menu;
    };
    const Lines setMenu{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"};
    const Lines groupMenu{"&New Set in Holiday", "New &Group...", "-", "Delete Group", "Remove Group"};
    // The steps form one walk, each starting where the last one ended. The tree runs First,
    // Holiday, Mountains, Night Sky, Originals. Beach can be reached with Down only once Right has
    // opened Holiday, so the order of the steps matters.
    const std::vector<Step> steps = {
        {Qt::Key_Home, {}, "First", {"&New Set", "New &Group..."}},
        {Qt::Key_End, {}, "Originals\\", setMenu},
        {Qt::Key_Up, {}, "Night Sky\\", setMenu},
        {Qt::Key_PageUp, {}, "First", {"&New Set", "New &Group..."}},
        {Qt::Key_H, "H", "Holiday\\", groupMenu},
        {Qt::Key_Right, {}, "Holiday\\", groupMenu},  // opens the group, stays on it
        {Qt::Key_Down, {}, "Holiday\\Beach\\", setMenu},
        {Qt::Key_PageDown, {}, "Originals\\", setMenu},
        {Qt::Key_PageUp, {}, "First", {"&New Set", "New &Group..."}},
        {Qt::Key_M, "M", "Mountains\\", setMenu},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selected);
        press(step.key, step.text);
        EXPECT_EQ(highlighted(), step.selected);
        EXPECT_EQ(window->SelectedKey, step.selected);
        // For the root, the target is left empty instead of holding its key.
        EXPECT_EQ(values->TargetGroup, step.selected == "First" ? "" : step.selected);
        EXPECT_EQ(firstMenu(), step.menu);
    }
    // The walk ends on Mountains, whose 500 seeds are reported as -1. That is a picture shown,
    // unlike the 0 of an empty preview.
    EXPECT_EQ(previews(), (std::vector<int>{-1, -1, -1}));

    // Delete Set takes the highlighted set, and the rebuild leaves nothing highlighted.
    window->mnuLogoDelSet_Click();
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Mountains")));
    // Night Sky was selected and installed earlier, so its survival shows that the command went by
    // the current highlight.
    EXPECT_TRUE(std::filesystem::exists(drive.lib("Night Sky/logo.sys")));
    EXPECT_EQ(highlighted(), "");

    // So does Delete Group, which takes the group's node out of the tree.
    press(Qt::Key_H, "H");
    // The answer is lined up first because the question comes while the handler is running.
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoDelGroup_Click();
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Holiday")));
    EXPECT_EQ(window->SelectedKey, "");
    EXPECT_EQ(highlighted(), "");
    // Qt's views move the current index to a neighbour when its row is removed. That must not
    // remain, or the next command would act on a node the user never chose.
    EXPECT_FALSE(window->TreeView1->currentIndex().isValid());
}

TEST_F(Selection, PreviewingMakesTheShownAndInstalledScreensPlain) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    drive.hide(drive.lib("Set/logo.sys"));
    // An installed screen, hidden but not marked system. Start-up leaves system ones as they are,
    // so the flag would change the outcome.
    drive.screen(drive.drive() / "WINDOWS" / "logow.sys", 1);
    drive.hide(drive.drive() / "WINDOWS" / "logow.sys");
    start();
    click("Set\\");
    EXPECT_EQ(previews(), (std::vector<int>{100, 101, 102}));
    for (auto path : {drive.lib("Set/logo.sys"), drive.drive() / "WINDOWS" / "logow.sys"}) {
        // Attributes are asked for by Windows path, so the host path is translated first.
        auto attributes = drive.fs().attributes(drive.fs().windowsPath(path));
        ASSERT_TRUE(attributes.ok());
        EXPECT_FALSE(attributes->hidden) << path;
    }
}

TEST_F(Selection, RootAndGroupClicksEmptyThePreviewsAndKeepThePaths) {
    makeOriginals();
    drive.group("Holiday");
    makeSet("Holiday/Beach", {0, 1, 2});
    start();
    click("Holiday\\Beach\\");
    const std::string beachLogo = values->NewLogoPath;

    click("Holiday\\");
    EXPECT_EQ(previews(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(values->TargetGroup, "Holiday\\");
    // The previews are empty by now, but the path still names Beach's logo: an empty preview does
    // not mean an empty path.
    EXPECT_EQ(values->NewLogoPath, beachLogo);
    EXPECT_EQ(firstMenu(), (Lines{"&New Set in Holiday", "New &Group...", "-", "Delete Group", "Remove Group"}));

    click("First");
    EXPECT_EQ(previews(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(values->TargetGroup, "");
    EXPECT_EQ(values->NewLogoPath, beachLogo);
    EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group..."}));
}

TEST_F(Selection, AFolderNamedLikeTheRootIsTakenForItByAClickOnly) {
    makeOriginals();
    // The root node bears this same text, so a click, which goes by the text, cannot tell the two
    // apart. The right button goes by the key and gets the set's menu.
    drive.folder(drive.lib("Vistrel Sets"));
    start();
    click("Vistrel Sets\\");
    EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group..."}));
    EXPECT_EQ(values->TargetGroup, "");

    window->TreeView1_MouseUp(2);
    EXPECT_EQ(popupMenu(), (Lines{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"}));
    EXPECT_EQ(values->TargetGroup, "Vistrel Sets\\");
    // The popup is still open when the handler returns, so the test has to close it.
    window->mnuTree->close();
}

TEST_F(Selection, PopupIsBuiltForTheSelectedNodeAndLeavesThePreviews) {
    makeOriginals();
    drive.group("G");
    makeSet("Set", {0, 1, 2});
    start();
    click("Set\\");
    window->TreeView1->setCurrentKey("G\\");  // the selection moves without a click
    // Button 1 changes nothing, and the target stays on the set clicked before. Button 2 takes
    // over the node selected now and builds the popup for it.
    window->TreeView1_MouseUp(1);
    EXPECT_EQ(values->TargetGroup, "Set\\");
    window->TreeView1_MouseUp(2);
    EXPECT_EQ(window->SelectedKey, "G\\");
    EXPECT_EQ(values->TargetGroup, "G\\");
    EXPECT_EQ(popupMenu(), (Lines{"&New Set in G", "New &Group...", "-", "Delete Group", "Remove Group"}));
    EXPECT_EQ(previews(), (std::vector<int>{100, 101, 102}));
    // The popup is separate from the window's own first menu, which still belongs to the set that
    // was clicked.
    EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"}));
    window->mnuTree->close();

    window->TreeView1->setCurrentKey("First");
    window->TreeView1_MouseUp(2);
    // Here the target becomes the root's key, whereas a click on the root leaves it empty.
    EXPECT_EQ(values->TargetGroup, "First");
    EXPECT_EQ(popupMenu(), (Lines{"&New Set", "New &Group..."}));
    window->mnuTree->close();
}

TEST_F(Selection, WithTheWorkingDirectoryElsewhereAClickTakesAGroupForASet) {
    makeOriginals();
    drive.group("G");
    start();
    // Moved after start(), so the library's place is already fixed. The click's test for a group
    // depends on the working directory and misses G, while the popup's does not.
    std::filesystem::current_path(drive.drive());
    click("G\\");
    EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"}));
    window->TreeView1_MouseUp(2);
    EXPECT_EQ(popupMenu(), (Lines{"&New Set in G", "New &Group...", "-", "Delete Group", "Remove Group"}));
    window->mnuTree->close();
}

TEST_F(Selection, AFolderNamedLikeADriveIsLookedUpInTheLibrary) {
    makeOriginals();
    makeSet("C:", {0});
    drive.file(drive.drive() / "group.txt");  // on the drive's root, not in the set
    start();
    click("C:\\");
    EXPECT_EQ(firstMenu(), (Lines{"&New Set", "New &Group...", "&Add To Group...", "-", "&Delete Set"}));
    EXPECT_EQ(previews()[0], 100);
}

TEST_F(Selection, DoubleClickShowsTheScreenBehindThePreviewAndActivatesTheWindow) {
    makeOriginals();
    makeDefault();
    makeSet("Set", {0});
    installAll();
    start();
    click("Set\\");
    struct Case {
        ImageBox* preview;
        std::function<void()> doubleClick;
        int seed;
    };
    const Case cases[] = {
        {window->imgNewLogos[1], [&] { window->imgNewLogos_DblClick(1); }, 201},  // a Default screen stands in
        {window->imgCurLogos[2], [&] { window->imgCurLogos_DblClick(2); }, 402},
    };
    for (const Case& c : cases) {
        QPixmap shown;
        // The viewer is modal, so the double-click does not return until it closes; the picture
        // has to be grabbed from inside.
        EXPECT_TRUE(whileModal(c.doubleClick, [&](QWidget& viewer) {
            EXPECT_EQ(viewer.windowTitle(), "Vistrel 3.0");
            shown = viewer.grab();
        }));
        // The whole screen, its last column too.
        const std::string bytes = TestDrive::screenBytes(c.seed);
        const QImage expected = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
        // Both images are brought to one pixel format, since a difference in format alone would
        // make them unequal. Size counts too, so a viewer one column short fails.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32))
            << c.seed;
        EXPECT_EQ(window->SelectedKey, "");  // the window was activated again
        // The selection went with the activation, so the set must be clicked again before the next
        // round.
        click("Set\\");
    }
    // With no picture in the box, no viewer opens and whileModal() reports false.
    window->imgNewLogos[2]->setPicture({});
    EXPECT_FALSE(whileModal([&] { window->imgNewLogos_DblClick(2); }, [](QWidget&) {}));
}

TEST_F(Selection, Tooltips) {
    // Just a shutdown screen here and a startup screen in Beach, so the middle slot has no source
    // and its tooltip stays empty.
    makeOriginals({2});
    drive.group("Holiday");
    makeSet("Holiday/Beach", {0});
    start();
    window->imgNewLogos_MouseMove(0);  // nothing selected yet: unchanged
    EXPECT_EQ(window->imgNewLogos[0]->toolTip(), "");

    click("Holiday\\Beach\\");
    for (int slot = 0; slot < 3; ++slot) window->imgNewLogos_MouseMove(slot);
    EXPECT_EQ(window->imgNewLogos[0]->toolTip(), "Holiday\\Beach Startup");
    EXPECT_EQ(window->imgNewLogos[1]->toolTip(), "");
    // The tooltip names the selected set even where the screen comes from a fall-back folder.
    EXPECT_EQ(window->imgNewLogos[2]->toolTip(), "Holiday\\Beach Shutdown");  // an Originals screen

    click("Originals\\");
    window->imgNewLogos_MouseMove(2);
    EXPECT_EQ(window->imgNewLogos[2]->toolTip(), "Originals Shutdown");

    // Activation clears the selected key, and a mouse move with nothing selected leaves the
    // tooltip alone, so the old text remains.
    window->Form_Activate();  // after a rebuild the tooltips stay as they were
    window->imgNewLogos_MouseMove(2);
    EXPECT_EQ(window->imgNewLogos[2]->toolTip(), "Originals Shutdown");

    window->imgCurLogos_MouseMove(0);
    EXPECT_EQ(window->imgCurLogos[0]->toolTip(), "");
}

}  // namespace
