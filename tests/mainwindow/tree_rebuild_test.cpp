// The rebuild tells groups from sets while it scans, so that a large library
// costs one read of each folder, and the group test still sees the marker as
// a lookup of it would.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <functional>

#include "platform/fs/host/HostNames.h"
#include "tests/fixtures/FileClock.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;

class TreeRebuild : public MainWindowTest {
protected:
    // The tree and the list a fresh window shows on the library now; the
    // test's window stays as it is.
    std::pair<Lines, Lines> freshWindow() {
        auto keptDialogs = std::move(dialogs);
        auto keptValues = std::move(values);
        auto keptWindow = std::move(window);
        start();
        std::pair<Lines, Lines> shown{treeLines(), values->SetList};
        window = std::move(keptWindow);
        values = std::move(keptValues);
        dialogs = std::move(keptDialogs);
        return shown;
    }
    // The window's rebuilds trust stamps however recent: the test waits for
    // the file clock before each change instead.
    void trustStamps() { window->scanMemory.margin = {}; }
    void tick() { waitForFileClock(drive.root() / "clock"); }
    // The folders a rebuild reads.
    std::size_t rebuild() {
        const std::size_t before = fs::folderScanCount();
        window->Form_Activate();
        return fs::folderScanCount() - before;
    }
};

TEST_F(TreeRebuild, MarkerSpellingsAndAttributes) {
    struct Case {
        const char* name;
        std::function<void(TestDrive&)> arrange;
        Lines tree;
    };
    const std::vector<Case> cases = {
        {"marker in capitals", [](TestDrive& d) { d.file(d.lib("Zoo/GROUP.TXT")); },
         {"Vistrel Sets [First] 1", "  Zoo [Zoo\\] 2", "    Cat [Zoo\\Cat\\] 3", "Originals [Originals\\] 1"}},
        {"hidden marker",
         [](TestDrive& d) {
             d.group("Zoo");
             d.hide(d.lib("Zoo/group.txt"));
         },
         {"Vistrel Sets [First] 1", "  Zoo [Zoo\\] 3", "    Cat [Zoo\\Cat\\] 3", "Originals [Originals\\] 1"}},
        {"system marker",
         [](TestDrive& d) {
             d.group("Zoo");
             d.hide(d.lib("Zoo/group.txt"), true);
         },
         {"Vistrel Sets [First] 1", "  Zoo [Zoo\\] 3", "    Cat [Zoo\\Cat\\] 3", "Originals [Originals\\] 1"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(drive.lib("Zoo"));
        drive.folder(drive.lib("Zoo/Cat"));
        drive.folder(drive.lib("Originals"));
        c.arrange(drive);
        start();
        EXPECT_EQ(treeLines(), c.tree) << c.name;
    }
}

TEST_F(TreeRebuild, EveryKindOfChangeShowsAsInAFreshProgram) {
    makeOriginals();
    drive.group("Zoo");
    makeSet("Zoo/Cat", {0});
    makeSet("Zoo/Dog", {0});
    drive.group("Art");
    makeSet("Art/Oil", {0});
    drive.group("Old");
    for (const char* set : {"Sun", "Moon", "Star", "Comet", "Plain"}) makeSet(set, {0});
    start();
    trustStamps();
    tick();
    window->Form_Activate();  // a second rebuild over the first, which remembers what it saw
    tick();

    makeSet("Added", {0});                                                      // a set added
    std::filesystem::remove_all(drive.lib("Moon"));                             // removed
    std::filesystem::rename(drive.lib("Star"), drive.lib("Nova"));              // renamed
    drive.hide(drive.lib("Comet"));                                             // hidden
    drive.file(drive.lib("Sun/group.txt"));                                     // made a group
    drive.hide(drive.lib("Zoo/group.txt"));                                     // a marker hidden
    std::filesystem::remove(drive.lib("Art/group.txt"));                        // a marker removed
    drive.folder(drive.lib("Plain/Inner"));                                     // a sub-folder in a set
    std::filesystem::rename(drive.lib("Zoo/Dog"), drive.lib("Zoo/Wolf"));      // a set in a group renamed
    makeDefault();
    window->Form_Activate();
    const Lines rebuilt = treeLines();
    const std::vector<std::string> list = values->SetList;

    start();  // a fresh window on the same library
    EXPECT_EQ(rebuilt, treeLines());
    EXPECT_EQ(list, values->SetList);
    EXPECT_EQ(rebuilt, (Lines{
                           "Vistrel Sets [First] 1",
                           "  Old [Old\\] 2",
                           "  Sun [Sun\\] 2",
                           "  Added [Added\\] 3",
                           "  Art [Art\\] 3",
                           "    Oil [Art\\Oil\\] 3",
                           "  Nova [Nova\\] 3",
                           "  Plain [Plain\\] 3",
                           "    Inner [Plain\\Inner\\] 3",
                           "  Zoo [Zoo\\] 3",
                           "    Cat [Zoo\\Cat\\] 3",
                           "    Wolf [Zoo\\Wolf\\] 3",
                           "Originals [Originals\\] 1",
                           "Default [Default\\] 1",
                       }));
}

TEST_F(TreeRebuild, ChangesThatLeaveTheFolderTimesShowToo) {
    makeOriginals();
    drive.group("Zoo");
    for (const char* set : {"Zoo/Cat", "Zoo/Dog", "Zoo/Owl", "Plain", "Moon"}) makeSet(set, {0});
    drive.hide(drive.lib("Zoo/Owl"));
    start();
    const std::size_t everything = rebuild();  // all made just now: nothing is trusted yet
    trustStamps();
    tick();
    window->Form_Activate();
    tick();
    const std::size_t unchanged = rebuild();
    EXPECT_EQ(everything - unchanged, 3u) << "nothing changed: Zoo, Plain and Moon are not read again";

    auto timesPutBack = [](const std::filesystem::path& folder, const std::function<void()>& change) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        change();
        const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    };
    const struct {
        const char* name;
        std::function<void()> change;
        std::size_t shownInZoo;
    } cases[] = {
        {"a set in a group hidden", [&] { drive.hide(drive.lib("Zoo/Cat")); }, 1},
        {"a hidden set in a group shown", [&] { ::removexattr(drive.lib("Zoo/Owl").c_str(), "user.DOSATTRIB"); }, 2},
        {"a set in a group renamed, the group's time put back",
         [&] {
             timesPutBack(drive.lib("Zoo"),
                          [&] { std::filesystem::rename(drive.lib("Zoo/Dog"), drive.lib("Zoo/Wolf")); });
         },
         2},
        {"a set holding a folder, the set's time put back",
         [&] { timesPutBack(drive.lib("Plain"), [&] { drive.folder(drive.lib("Plain/Inner")); }); }, 2},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(rebuild(), unchanged + 1) << c.name << ": the folder that changed is read again";
        const auto [tree, list] = freshWindow();
        EXPECT_EQ(treeLines(), tree) << c.name;
        EXPECT_EQ(values->SetList, list) << c.name;
        ASSERT_TRUE(node("Zoo\\").isValid()) << c.name;
        EXPECT_EQ(window->TreeView1->model()->rowCount(node("Zoo\\")), int(c.shownInZoo)) << c.name;
        tick();
    }
    EXPECT_TRUE(node("Plain\\Inner\\").isValid());
}

TEST_F(TreeRebuild, TheWindowShowsBeforeItsTreeAndBuildsItBeforeAnyInput) {
    makeOriginals();
    makeSet("Sun", {0, 1, 2});
    makeSet("Moon", {0, 1, 2});
    dialogs = std::make_unique<ScriptedDialogs>();
    values = std::make_unique<ProgramValues>();
    window = std::make_unique<frmVistrel>(*values, drive.fs(), *dialogs);
    window->Form_Load();
    int rebuilds = 0;
    QObject::connect(window.get(), &frmVistrel::treeRebuilt, [&] { ++rebuilds; });

    window->showAndActivate();
    EXPECT_TRUE(window->startupPending());
    EXPECT_EQ(window->TreeView1->nodes().rowCount(), 0);
    // A key that comes before the first paint finds the whole tree, and acts on it.
    press(Qt::Key_Home);
    EXPECT_FALSE(window->startupPending());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(treeLines().size(), 4u);
    EXPECT_EQ(window->SelectedKey, "First");

    // The paint that was asked for builds nothing again.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
    window->close();

    // Without input, the first paint brings the tree.
    window = std::make_unique<frmVistrel>(*values, drive.fs(), *dialogs);
    window->Form_Load();
    window->showAndActivate();
    for (int i = 0; i < 100 && window->startupPending(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window->startupPending());
    EXPECT_EQ(treeLines().size(), 4u);
}

// logo scans its library while its window is shown; the first tree is built
// from that scan as from its own, and the next rebuild scans again.
TEST_F(TreeRebuild, TheFirstTreeCanComeFromAScanMadeAhead) {
    makeOriginals();
    drive.group("Zoo");
    makeSet("Zoo/Cat", {0});
    makeSet("Sun", {0});
    drive.folder(drive.lib("Sun/Inner"));
    makeSet("Gone", {0});
    drive.hide(drive.lib("Gone"));
    makeSet("Moon", {0});
    const auto [freshTree, freshList] = freshWindow();
    ASSERT_EQ(freshList.size(), 5u);

    auto startWithScanAhead = [&](int limit) {
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        window = std::make_unique<frmVistrel>(*values, drive.fs(), *dialogs);
        window->setListLimit = limit;
        window->Form_Load();
        window->useScanAhead(ScanAhead(drive.fs(), *values, kMaxSetCount));
        window->Form_Activate();
    };
    startWithScanAhead(kMaxSetCount);
    EXPECT_EQ(treeLines(), freshTree);
    EXPECT_EQ(values->SetList, freshList);

    makeSet("Added", {0});
    window->Form_Activate();
    EXPECT_EQ(treeLines(), freshWindow().first);
    EXPECT_TRUE(node("Added\\").isValid());

    // A scan made for another limit is not taken.
    startWithScanAhead(2);
    EXPECT_EQ(values->SetList.size(), 2u);
}

TEST_F(TreeRebuild, ReadsEachFolderOfTheLibraryOnce) {
    drive.folder(drive.lib("Originals"));
    drive.group("Zoo");
    drive.folder(drive.lib("Zoo/Cat"));
    auto addSets = [&](int from, int to) {
        for (int i = from; i < to; ++i) makeSet("Set" + std::to_string(i), {0, 1, 2});
    };
    addSets(0, 10);
    start();

    auto foldersRead = [&] {
        const std::size_t before = fs::folderScanCount();
        window->Form_Activate();
        return fs::folderScanCount() - before;
    };
    const std::size_t small = foldersRead();
    addSets(10, 40);
    const std::size_t large = foldersRead();
    EXPECT_EQ(large - small, 30u) << "thirty more sets, thirty more folders to read";
    EXPECT_EQ(treeLines().size(), 1u + 2u + 40u + 1u);
}

}  // namespace
