/*
 * Checks the commands that change the library: deleting a set, deleting a group, dissolving a
 * group into the library root, and copying a set's screens into Originals. Most tests build
 * folders on a test drive, start the window, choose a node, queue the answer to the coming
 * question and run the command. They then compare the messages shown, the tree's lines, the files
 * left and the contents of the trash. Screens are recognised by seed, a base for their origin plus
 * the slot from 0 to 2. The last test runs the menu items themselves, including two that open
 * modal windows.
 */
#include <QTimer>
#include <functional>
#include <map>

#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/ReadOnlyFolder.h"
#include "tests/fixtures/TrashContents.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;
using Seeds = std::vector<int>;

// A message as the user saw it.
struct Msg {
    std::string text, title;
    MessageButtons buttons;
    MessageIcon icon;
    // Equality covers all four fields, so a change in wording, title, buttons or icon fails a
    // test.
    bool operator==(const Msg&) const = default;
};
// Lets the test library print a readable message on a mismatch; the buttons and icon appear as
// their numeric values.
std::ostream& operator<<(std::ostream& out, const Msg& m) {
    return out << "{" << m.title << " | " << m.text << " | " << int(m.buttons) << " | " << int(m.icon) << "}";
}

const Msg kDeleteDefault{"Are you sure you want to delete your Default Set?", "Delete a set", MessageButtons::YesNo,
                         MessageIcon::None};
// The title is compared exactly: "Set" has a capital here, but "set" is lower case in the question
// about Default.
const Msg kKeepOriginals{"You cannot delete your Originals Set", "Delete a Set", MessageButtons::OK, MessageIcon::None};
const Msg kDeleteGroup{"Are you sure you want to delete the current Group and all it's Sets?", "Delete Logo Group",
                       MessageButtons::YesNo, MessageIcon::Question};
// The line break inside this text is a lone carriage return, and the comparison depends on it.
const Msg kRemoveGroup{"Are you sure you want to remove the current Group\rand move all its Sets up one level?",
                       "Delete Logo Group", MessageButtons::YesNo, MessageIcon::Question};
const Msg kRemake{"Are you sure you want to copy your New Logo Settings into your Originals set?",
                  "Recreating Originals Set", MessageButtons::YesNo, MessageIcon::None};

// Reports of incomplete work share title, button and icon, so the tests spell out only the text.
Msg failure(const std::string& text) { return {text, "Vistrel", MessageButtons::OK, MessageIcon::Exclamation}; }

// Adds to the window fixture the means to look at a command's results: messages as values, screens
// as seeds, and the trash as lines of text.
class LibraryCommands : public MainWindowTest {
public:
    // The trash lies outside the library and is emptied separately; otherwise an earlier case's
    // deletions would show up in trashed(). The working directory is entered again because its
    // folder has just been removed.
    void reset() {
        std::filesystem::remove_all(drive.dataHome() / "Trash");
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
    }

    // Gives the messages in the order they were shown, so a question comes before the failure
    // report that follows it.
    std::vector<Msg> asked() const {
        std::vector<Msg> out;
        for (const MessageRequest& m : dialogs->messages)
            out.push_back({m.text.toStdString(), m.title.toStdString(), m.buttons, m.icon});
        return out;
    }
    bool has(const std::string& relative) const { return std::filesystem::exists(drive.lib(relative)); }
    // The seed of each screen of a library folder by the fixture's convention; 0 when missing.
    Seeds screensIn(const std::string& folder, std::initializer_list<unsigned> bases = {100, 200, 300, 500}) const {
        // Position in the result is the slot: 0 for logo.sys, 1 for logow.sys, 2 for logos.sys. A
        // folder that does not exist gives {0, 0, 0}.
        Seeds seeds;
        for (int slot = 0; slot < 3; ++slot) {
            static const char* const names[] = {"logo.sys", "logow.sys", "logos.sys"};
            const std::string bytes = TestDrive::read(drive.lib(folder) / names[slot]);
            // A file that is there but matches no known seed stays -1, so damaged or misplaced
            // content is not mistaken for a missing file.
            int seed = bytes == "<missing>" ? 0 : -1;
            // The slot is part of the match: in logow.sys, seed 501 is found as 500 + 1, while the
            // bytes of seed 500 in that file would give -1.
            for (unsigned base : bases)
                if (bytes == TestDrive::screenBytes(base + slot)) seed = int(base) + slot;
            seeds.push_back(seed);
        }
        return seeds;
    }
    // The commands must leave the working directory at the library root, which the program sees
    // under this Windows path.
    void expectAtLibraryRoot() { EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel"); }
    // What the home trash holds, and a trash entry's line for a library folder.
    Lines trashed() const { return trashContents(drive.dataHome() / "Trash"); }
    // Only the library folder is made canonical, because that call needs an existing path and the
    // set or group may be gone. For example, from("Moon", "G/Moon") gives "Moon: " followed by the
    // real path of G/Moon.
    std::string from(const std::string& entry, const std::string& relative) const {
        return entry + ": " + (std::filesystem::canonical(drive.library()) / relative).string();
    }
    // Expected trash lines are written in reading order, with the origin last, and are put in
    // order here before the comparison.
    static Lines sorted(Lines lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

// Originals, the set Sun, the group G with the set Moon, and Default.
void standardLibrary(LibraryCommands& t) {
    t.makeOriginals();
    t.makeSet("Sun", {0, 1, 2});
    t.drive.group("G");
    t.makeSet("G/Moon", {0, 1, 2});
    t.makeDefault();
}

// Each line holds the indent, the name, the key in brackets and a number. Sets and groups are
// indented under the root node, while Originals and Default stand beside it without indent.
const Lines kStandardTree{
    "Vistrel Sets [First] 1", "  G [G\\] 2", "    Moon [G\\Moon\\] 3", "  Sun [Sun\\] 3",
    "Originals [Originals\\] 1", "Default [Default\\] 1",
};

// Removes whole lines that match exactly. A misspelt line removes nothing and raises no error
// here; the later tree comparison then fails.
Lines without(Lines lines, const std::vector<std::string>& gone) {
    std::erase_if(lines, [&](const std::string& line) {
        return std::find(gone.begin(), gone.end(), line) != gone.end();
    });
    return lines;
}

// Runs the command on each kind of node. Only Default brings a question and Originals a refusal;
// other sets are deleted at once, and the root, a group or no selection changes nothing.
TEST_F(LibraryCommands, DeleteSet) {
    struct Case {
        const char* name;
        std::function<void(LibraryCommands&)> extra;
        std::string key;  // clicked; "" for none
        MessageAnswer answer;
        std::vector<Msg> asked;
        Lines tree;
        std::vector<std::string> gone, kept;
        // A row that leaves this out expects an empty trash.
        Lines trash = {};  // what the home trash holds afterwards: what was deleted
    };
    // The queued answers are chosen to expose a wrong path. Sun is answered No yet must go, so a
    // question there would fail the row; the root and the group are answered Yes yet must stay.
    const std::vector<Case> cases = {
        {"a top-level set goes at once", {}, "Sun\\", MessageAnswer::No, {},
         without(kStandardTree, {"  Sun [Sun\\] 3"}), {"Sun"}, {"G/Moon/logo.sys", "Default/logo.sys"},
         {"Sun/", "Sun/logo.sys 100", "Sun/logow.sys 101", "Sun/logos.sys 102", from("Sun", "Sun")}},
        {"a set in a group", {}, "G\\Moon\\", MessageAnswer::No, {},
         without(kStandardTree, {"    Moon [G\\Moon\\] 3"}), {"G/Moon"}, {"G/group.txt", "Sun/logo.sys"},
         {"Moon/", "Moon/logo.sys 100", "Moon/logow.sys 101", "Moon/logos.sys 102", from("Moon", "G/Moon")}},
        {"Default, answered Yes", {}, "Default\\", MessageAnswer::Yes, {kDeleteDefault},
         without(kStandardTree, {"Default [Default\\] 1"}), {"Default"}, {"Sun/logo.sys"},
         {"Default/", "Default/logo.sys 200", "Default/logow.sys 201", "Default/logos.sys 202",
          from("Default", "Default")}},
        {"Default, answered No", {}, "Default\\", MessageAnswer::No, {kDeleteDefault}, kStandardTree, {},
         {"Default/logo.sys", "Default/logow.sys", "Default/logos.sys"}},
        {"Originals are refused", {}, "Originals\\", MessageAnswer::Yes, {kKeepOriginals}, kStandardTree, {},
         {"Originals/logo.sys", "Originals/logow.sys", "Originals/logos.sys"}},
        {"the root", {}, "First", MessageAnswer::Yes, {}, kStandardTree, {}, {"Sun/logo.sys", "G/Moon/logo.sys"}},
        {"a group", {}, "G\\", MessageAnswer::Yes, {}, kStandardTree, {}, {"G/group.txt", "G/Moon/logo.sys"}},
        {"nothing selected", {}, "", MessageAnswer::Yes, {}, kStandardTree, {}, {"Sun/logo.sys"}},
        {"a set lacking screens still goes", [](LibraryCommands& t) { t.makeSet("Half", {1}); }, "Half\\",
         MessageAnswer::No, {}, kStandardTree, {"Half"}, {}, {"Half/", "Half/logow.sys 101", from("Half", "Half")}},
        {"other files stay, and the user is told; the trash has the screens only",
         [](LibraryCommands& t) { t.drive.file(t.drive.lib("Sun/notes.txt"), "mine"); }, "Sun\\", MessageAnswer::No,
         {failure("The set could not be deleted completely.\n\n"
                  "C:\\Vistrel\\Sun was left in place: it still holds notes.txt.")},
         kStandardTree, {"Sun/logo.sys", "Sun/logow.sys", "Sun/logos.sys"}, {"Sun/notes.txt"},
         {"Sun/", "Sun/logo.sys 100", "Sun/logow.sys 101", "Sun/logos.sys 102", from("Sun", "Sun")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        standardLibrary(*this);
        // Rows with {} hold an empty function, and calling one would throw.
        if (c.extra) c.extra(*this);
        start();
        if (!c.key.empty()) click(c.key);
        // The answer has to be queued beforehand, since the command needs it before it returns.
        dialogs->answerMessage(c.answer);
        window->mnuLogoDelSet_Click();
        EXPECT_EQ(asked(), c.asked);
        // In the row with notes.txt the whole standard tree is expected: the screens are gone, but
        // the folder remains and so does its node.
        EXPECT_EQ(treeLines(), c.tree);
        for (const std::string& path : c.gone) EXPECT_FALSE(has(path)) << path;
        for (const std::string& path : c.kept) EXPECT_TRUE(has(path)) << path;
        // Comparing the full listing also proves that nothing else went to the trash: a refused or
        // declined deletion leaves it empty, and notes.txt must not be in it.
        EXPECT_EQ(trashed(), sorted(c.trash));
        expectAtLibraryRoot();
    }
}

TEST_F(LibraryCommands, DeleteSetEmptiesThePreviewsButDeletingDefaultKeepsThem) {
    standardLibrary(*this);
    start();
    click("Sun\\");
    ASSERT_EQ(previews(), (Seeds{100, 101, 102}));
    window->mnuLogoDelSet_Click();
    EXPECT_EQ(previews(), (Seeds{0, 0, 0}));
    // The deletion also clears the selection, which is why Default needs a click of its own below.
    EXPECT_EQ(window->SelectedKey, "");

    click("Default\\");
    ASSERT_EQ(previews(), (Seeds{200, 201, 202}));
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoDelSet_Click();
    EXPECT_FALSE(has("Default"));
    // Default's files are gone, yet its pictures stay in the previews, unlike those of Sun above.
    EXPECT_EQ(previews(), (Seeds{200, 201, 202}));
}

TEST_F(LibraryCommands, DeleteGroupRemovesItsNodeAndLeavesTheRestOfTheTreeAsItWas) {
    makeOriginals();
    drive.group("G");
    makeSet("G/A", {0, 1, 2});
    // Files that are not screens, and the empty folder below, are put in on purpose. Deleting a
    // set leaves such files behind, but deleting a group takes them along.
    drive.file(drive.lib("G/A/notes.txt"), "x");
    makeSet("G/B", {0});
    drive.file(drive.lib("G/B/readme.txt"), "y");
    drive.folder(drive.lib("G/Empty"));
    drive.group("H");
    makeSet("H/X", {0, 1, 2});
    start();
    // Expansion serves as a marker: H can still be open at the end only if the command took out
    // G's node without rebuilding the tree.
    window->TreeView1->expand(node("H\\"));
    click("G\\");

    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoDelGroup_Click();
    EXPECT_EQ(asked(), (std::vector<Msg>{kDeleteGroup}));
    EXPECT_FALSE(has("G"));
    EXPECT_TRUE(has("H/X/logo.sys"));
    EXPECT_EQ(treeLines(), (Lines{"Vistrel Sets [First] 1", "  H [H\\] 2", "    X [H\\X\\] 3",
                                  "Originals [Originals\\] 1"}));
    EXPECT_TRUE(isExpanded("H\\")) << "the tree was rebuilt";
    // The group is in the trash as it was, every file of it.
    EXPECT_EQ(trashed(), sorted({"G/", "G/group.txt ", "G/A/", "G/A/logo.sys 100", "G/A/logow.sys 101",
                                 "G/A/logos.sys 102", "G/A/notes.txt x", "G/B/", "G/B/logo.sys 100",
                                 "G/B/readme.txt y", "G/Empty/", from("G", "G")}));
    EXPECT_EQ(window->SelectedKey, "");
    expectAtLibraryRoot();

    // Offered again with nothing selected: the question, and nothing more.
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoDelGroup_Click();
    EXPECT_EQ(asked(), (std::vector<Msg>{kDeleteGroup, kDeleteGroup}));
    EXPECT_TRUE(has("H/X/logo.sys"));
    EXPECT_EQ(treeLines().size(), 4u);
}

TEST_F(LibraryCommands, DeleteGroupCases) {
    // Originals and Default inside G exist on disk in each case but have no node in the tree, so A
    // is the only child listed.
    const Lines untouched{"Vistrel Sets [First] 1", "  G [G\\] 2", "    A [G\\A\\] 3", "  Sun [Sun\\] 3",
                          "Originals [Originals\\] 1"};
    struct Case {
        const char* name;
        std::string selected;  // SelectedKey when the command runs
        MessageAnswer answer;
        std::vector<Msg> asked;
        Lines tree;
        std::vector<std::string> gone, kept;
        Lines trash = {};  // what the home trash holds afterwards: what was deleted
    };
    // In the partial case G/A goes to the trash while G keeps its two protected folders and
    // group.txt. The report names only Default and Originals as what is still held, although
    // group.txt stays as well.
    const std::vector<Case> cases = {
        {"answered No", "G\\", MessageAnswer::No, {kDeleteGroup}, untouched, {}, {"G/group.txt", "G/A/logo.sys"}},
        {"Originals and Default inside the group are left, and so is the group", "G\\", MessageAnswer::Yes,
         {kDeleteGroup, failure("The group could not be deleted completely.\n\n"
                                "C:\\Vistrel\\G was left in place: it still holds Default, Originals.")},
         {"Vistrel Sets [First] 1", "  G [G\\] 2", "  Sun [Sun\\] 3", "Originals [Originals\\] 1"}, {"G/A"},
         {"G/group.txt", "G/Originals/logo.sys", "G/Default/logo.sys"},
         {"G/", "G/A/", "G/A/logo.sys 100", "G/A/logow.sys 101", "G/A/logos.sys 102", from("G", "G")}},
        {"a set is no group", "Sun\\", MessageAnswer::Yes, {kDeleteGroup}, untouched, {},
         {"Sun/logo.sys", "G/A/logo.sys"}},
        {"the root is no group", "First", MessageAnswer::Yes, {kDeleteGroup}, untouched, {},
         {"Sun/logo.sys", "G/A/logo.sys"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeOriginals();
        makeSet("Sun", {0, 1, 2});
        drive.group("G");
        makeSet("G/A", {0, 1, 2});
        // One screen in each is enough to show that the folder was spared: logo.sys with seed 300
        // here and 200 in the next.
        makeScreens("G/Originals", {0}, 300);
        makeScreens("G/Default", {0}, 200);
        start();
        // The key is set directly, without a click, so the command is tested on the key alone and
        // no click handling runs before it.
        window->SelectedKey = c.selected;
        dialogs->answerMessage(c.answer);
        window->mnuLogoDelGroup_Click();
        // The question appears even when a set or the root is selected; in those rows the answer
        // Yes must then have no effect.
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(treeLines(), c.tree);
        for (const std::string& path : c.gone) EXPECT_FALSE(has(path)) << path;
        for (const std::string& path : c.kept) EXPECT_TRUE(has(path)) << path;
        EXPECT_EQ(trashed(), sorted(c.trash));
        expectAtLibraryRoot();
    }
}

// Dissolving a group moves its sets to the library root and removes the group folder once nothing
// is left to hold it. Whatever cannot move keeps the group alive and is named in one report after
// the question.
TEST_F(LibraryCommands, RemoveGroup) {
    struct Case {
        const char* name;
        std::function<void(LibraryCommands&)> arrange;  // besides Originals and the group G
        std::string selected;
        MessageAnswer answer;
        std::vector<Msg> asked;
        Lines tree;
        // A missing screen counts as 0, so {"B", {100, 0, 102}} says that B has slots 0 and 2 and
        // gained nothing in slot 1.
        std::map<std::string, Seeds> screens;  // library folder -> its screens afterwards
        std::vector<std::string> gone, kept;
    };
    const std::vector<Case> cases = {
        {"two sets move up",
         [](LibraryCommands& t) {
             // A uses base 500 and B base 100, so the moved sets cannot be confused with each
             // other.
             t.makeScreens("G/A", {0, 1, 2}, 500);
             t.makeSet("G/B", {0, 2});
         },
         "G\\", MessageAnswer::Yes, {kRemoveGroup},
         {"Vistrel Sets [First] 1", "  A [A\\] 3", "  B [B\\] 3", "Originals [Originals\\] 1"},
         {{"A", {500, 501, 502}}, {"B", {100, 0, 102}}}, {"G"}, {}},
        {"an empty group goes", {}, "G\\", MessageAnswer::Yes, {kRemoveGroup},
         {"Vistrel Sets [First] 1", "Originals [Originals\\] 1"}, {}, {"G"}, {}},
        {"answered No", [](LibraryCommands& t) { t.makeSet("G/A", {0}); }, "G\\", MessageAnswer::No, {kRemoveGroup},
         {"Vistrel Sets [First] 1", "  G [G\\] 2", "    A [G\\A\\] 3", "Originals [Originals\\] 1"},
         {{"G/A", {100, 0, 0}}}, {"A"}, {"G/group.txt"}},
        {"a set is no group", [](LibraryCommands& t) { t.makeSet("Sun", {0}); }, "Sun\\", MessageAnswer::Yes,
         {kRemoveGroup}, {"Vistrel Sets [First] 1", "  G [G\\] 2", "  Sun [Sun\\] 3", "Originals [Originals\\] 1"},
         {{"Sun", {100, 0, 0}}}, {}, {"G/group.txt"}},
        {"Originals and Default inside the group stay, and so does the group",
         [](LibraryCommands& t) {
             // A moves up, while the two protected folders stay and hold G in place. The tree then
             // shows G without children, because those folders get no node.
             t.makeSet("G/A", {0, 1, 2});
             t.makeScreens("G/Originals", {0}, 300);
             t.makeScreens("G/Default", {0}, 200);
         },
         "G\\", MessageAnswer::Yes,
         {kRemoveGroup, failure("The group could not be removed completely.\n\n"
                                "C:\\Vistrel\\G was left in place: it still holds Default, Originals.")},
         {"Vistrel Sets [First] 1", "  G [G\\] 2", "  A [A\\] 3", "Originals [Originals\\] 1"},
         {{"A", {100, 101, 102}}, {"G/Originals", {300, 0, 0}}, {"G/Default", {200, 0, 0}}}, {"G/A"},
         {"G/group.txt"}},
        {"a name the library root holds stays in the group",
         [](LibraryCommands& t) {
             // The two sets named A differ in seeds, 100 to 102 at the root and 500 to 502 in the
             // group, so overwriting or merging either would show. B has no namesake and still
             // moves, which proves that one clash does not stop the rest.
             t.makeSet("A", {0, 1, 2});
             t.makeScreens("G/A", {0, 1, 2}, 500);
             t.makeScreens("G/B", {1}, 500);
         },
         "G\\", MessageAnswer::Yes,
         {kRemoveGroup, failure("The group could not be removed completely.\n\n"
                                "C:\\Vistrel\\G\\A stays in the group: C:\\Vistrel\\A already exists.\n"
                                "C:\\Vistrel\\G was left in place: it still holds A.")},
         {"Vistrel Sets [First] 1", "  G [G\\] 2", "    A [G\\A\\] 3", "  A [A\\] 3", "  B [B\\] 3",
          "Originals [Originals\\] 1"},
         {{"A", {100, 101, 102}}, {"G/A", {500, 501, 502}}, {"B", {0, 501, 0}}}, {"G/B"}, {"G/group.txt"}},
        {"only the screens move; the rest is left and named",
         [](LibraryCommands& t) {
             // The screens leave G/A but notes.txt does not, so A ends up in both places: {100,
             // 101, 102} at the root and {0, 0, 0} in the group. Each folder left behind gets its
             // own line in the report, the inner one first.
             t.makeSet("G/A", {0, 1, 2});
             t.drive.file(t.drive.lib("G/A/notes.txt"), "mine");
         },
         "G\\", MessageAnswer::Yes,
         {kRemoveGroup, failure("The group could not be removed completely.\n\n"
                                "C:\\Vistrel\\G\\A was left in place: it still holds notes.txt.\n"
                                "C:\\Vistrel\\G was left in place: it still holds A.")},
         {"Vistrel Sets [First] 1", "  G [G\\] 2", "    A [G\\A\\] 3", "  A [A\\] 3", "Originals [Originals\\] 1"},
         {{"A", {100, 101, 102}}, {"G/A", {0, 0, 0}}}, {}, {"G/A/notes.txt", "G/group.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeOriginals();
        drive.group("G");
        if (c.arrange) c.arrange(*this);
        start();
        window->SelectedKey = c.selected;
        dialogs->answerMessage(c.answer);
        window->mnuLogoRemGroup_Click();
        EXPECT_EQ(asked(), c.asked);
        EXPECT_EQ(treeLines(), c.tree);
        // Reading the seeds at both the old and the new place catches a copy that leaves its
        // source behind as well as a lost screen.
        for (const auto& [folder, seeds] : c.screens) EXPECT_EQ(screensIn(folder), seeds) << folder;
        for (const std::string& path : c.gone) EXPECT_FALSE(has(path)) << path;
        for (const std::string& path : c.kept) EXPECT_TRUE(has(path)) << path;
        expectAtLibraryRoot();
    }
}

// If the new folder cannot be made at the root, the set must stay complete in its group, with no
// screen moved and no folder A at the top.
TEST_F(LibraryCommands, RemoveGroupLeavesASetWhoseFolderCannotBeMadeWhole) {
    makeOriginals();
    drive.group("G");
    makeSet("G/A", {0, 1, 2});
    start();
    window->SelectedKey = "G\\";
    dialogs->answerMessage(MessageAnswer::Yes);
    {
        // The block ends the guard's life before the results are checked. It has to be created
        // after the library is built and the window started, since both come before the failure to
        // be provoked.
        ReadOnlyFolder locked(drive.library());
        // Where the folder cannot be made read-only the failure cannot be provoked, so the test is
        // skipped, not failed.
        if (!locked.ok()) GTEST_SKIP() << "cannot make the library read-only here";
        window->mnuLogoRemGroup_Click();
    }
    EXPECT_EQ(screensIn("G/A"), (Seeds{100, 101, 102}));
    EXPECT_FALSE(has("A"));
    ASSERT_EQ(dialogs->messages.size(), 2u);
    // Message 0 is the question and message 1 the report. Only its beginning and end are compared;
    // the reason given for the failed folder between them is left open.
    const std::string text = dialogs->messages[1].text.toStdString();
    EXPECT_TRUE(text.starts_with("The group could not be removed completely.\n\nmake folder C:\\Vistrel\\A: ")) << text;
    EXPECT_TRUE(text.ends_with("\nC:\\Vistrel\\G was left in place: it still holds A.")) << text;
}

// Originals receives the screens that the clicked set resolves to, gaps filled from Default and
// then from Originals itself. The question comes in each row, even with nothing selected, where
// Yes then changes nothing.
TEST_F(LibraryCommands, RemakeOriginalSet) {
    struct Case {
        const char* name;
        std::function<void(LibraryCommands&)> arrange;  // besides Originals 300..302
        std::string key;                                // clicked; "" for none
        MessageAnswer answer;
        Seeds originals;
    };
    // With Set holding only slot 2 and no Default, slots 0 and 1 resolve to Originals' own files.
    // They must survive being both source and target, which gives {300, 301, 102}.
    const std::vector<Case> cases = {
        {"a whole set", [](LibraryCommands& t) { t.makeSet("Set", {0, 1, 2}); }, "Set\\", MessageAnswer::Yes,
         {100, 101, 102}},
        {"Default fills in", [](LibraryCommands& t) { t.makeSet("Set", {0}); t.makeDefault(); }, "Set\\",
         MessageAnswer::Yes, {100, 201, 202}},
        {"Originals filling in stay as they are", [](LibraryCommands& t) { t.makeSet("Set", {2}); }, "Set\\",
         MessageAnswer::Yes, {300, 301, 102}},
        {"the Originals themselves", [](LibraryCommands& t) { t.makeDefault(); }, "Originals\\", MessageAnswer::Yes,
         {300, 301, 302}},
        {"answered No", [](LibraryCommands& t) { t.makeSet("Set", {0, 1, 2}); }, "Set\\", MessageAnswer::No,
         {300, 301, 302}},
        {"nothing selected since start", [](LibraryCommands& t) { t.makeSet("Set", {0, 1, 2}); }, "",
         MessageAnswer::Yes, {300, 301, 302}},
        {"a group click leaves the last set's screens",
         [](LibraryCommands& t) {
             t.makeSet("Set", {0, 1, 2});
             t.drive.group("G");
         },
         "G\\", MessageAnswer::Yes, {300, 301, 302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        makeOriginals();
        c.arrange(*this);
        start();
        if (!c.key.empty()) click(c.key);
        dialogs->answerMessage(c.answer);
        window->mnuLogoOriginal_Click();
        EXPECT_EQ(asked(), (std::vector<Msg>{kRemake}));
        EXPECT_EQ(screensIn("Originals"), c.originals);
        expectAtLibraryRoot();
    }
}

TEST_F(LibraryCommands, RemakeWithoutAnOriginalsFolderFirstMakesIt) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    start();
    // The folder is removed after the start, so the command itself is what meets its absence.
    std::filesystem::remove_all(drive.lib("Originals"));
    click("Set\\");

    // This first call only creates the empty folder: it asks nothing and copies nothing, so no
    // answer is queued for it.
    window->mnuLogoOriginal_Click();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(drive.lib("Originals")));
    EXPECT_TRUE(std::filesystem::is_empty(drive.lib("Originals")));

    dialogs->answerMessage(MessageAnswer::Yes);
    // The second call finds the folder, asks, and copies Set without another click, so the first
    // call must have left the selection alone.
    window->mnuLogoOriginal_Click();
    EXPECT_EQ(asked(), (std::vector<Msg>{kRemake}));
    EXPECT_EQ(screensIn("Originals"), (Seeds{100, 101, 102}));
}

TEST_F(LibraryCommands, RemakeTellsOfAScreenItCouldNotReplace) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    start();
    click("Set\\");
    // Only the middle file is protected, and only after the click, so the refusal is first met
    // while copying.
    std::filesystem::permissions(drive.lib("Originals/logow.sys"),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    dialogs->answerMessage(MessageAnswer::Yes);
    window->mnuLogoOriginal_Click();
    // Copying goes on past the refused file: slots 0 and 2 become 100 and 102 while slot 1 keeps
    // 301. Setting a set as current behaves differently and installs nothing if one screen is
    // refused.
    EXPECT_EQ(screensIn("Originals"), (Seeds{100, 301, 102}));
    EXPECT_EQ(asked(), (std::vector<Msg>{kRemake, failure("Not every screen could be copied into your Originals set.\n\n"
                                                          "copy C:\\Vistrel\\Originals\\logow.sys: the file is "
                                                          "read-only")}));
}

// Runs inspect on the modal window that action opens, then closes it; the
// name of that window, or "" when none opened.
std::string whileModal(const std::function<void()>& action, const std::function<void(QWidget&)>& inspect = {}) {
    // Declared before the timer, so it outlives the timer whose callback writes to it.
    std::string opened;
    QTimer timer;
    timer.setSingleShot(true);
    // The callback runs inside the event loop of the modal window, while action is still blocked
    // in it. It fires once, so action must not process events before its window opens, or the shot
    // is spent and nothing closes that window.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName().toStdString();
            // Inspection comes before closing, because closing may change the state that the
            // caller wants to see.
            if (inspect) inspect(*modal);
            modal->close();
        }
    });
    // The timer has to be started first, since action does not return until the window is closed.
    // If no window opens and no events are processed, the timer is destroyed unfired and the
    // result is "".
    timer.start(0);
    action();
    return opened;
}

// Uses trigger() instead of calling the handlers, so it fails if a menu item is not connected to
// its command.
TEST_F(LibraryCommands, MenuItemsRunTheirCommands) {
    makeOriginals();
    makeSet("Sun", {0, 1, 2});
    makeSet("Moon", {0, 1, 2});
    drive.group("G");
    start();

    // The pop-up's Delete Set stands for the first menu's.
    click("Sun\\");
    window->mnuTreeDelSet->trigger();
    EXPECT_FALSE(has("Sun"));

    click("G\\");
    window->mnuTreeDelGroup->trigger();
    window->mnuLogoRemGroup->trigger();
    window->mnuLogoOriginal->trigger();
    // No answers were queued for these three questions, and G must survive them, so an unanswered
    // question must not count as Yes.
    EXPECT_EQ(asked(), (std::vector<Msg>{kDeleteGroup, kRemoveGroup, kRemake}));
    EXPECT_TRUE(has("G/group.txt"));

    click("Moon\\");
    std::string targetWhileOpen;
    // The target group is copied while the dialog is open, so the check below does not depend on
    // what closing does to it.
    EXPECT_EQ(whileModal([&] { window->mnuLogoDefault->trigger(); },
                         [&](QWidget&) { targetWhileOpen = values->TargetGroup; }),
              "frmNewSet");
    EXPECT_EQ(targetWhileOpen, "Default");
    EXPECT_EQ(window->SelectedKey, "") << "the tree is rebuilt when the dialog closes";

    // The rebuild has cleared the selection, so without this click the empty key expected after
    // the About window would prove nothing.
    click("Moon\\");
    EXPECT_EQ(whileModal([&] { window->mnuHelpAbout->trigger(); }), "frmQVAbout");
    EXPECT_EQ(window->SelectedKey, "");
}

}  // namespace
