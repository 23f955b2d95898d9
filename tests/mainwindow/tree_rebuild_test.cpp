// The rebuild tells groups from sets while it scans, so that a large library
// costs one read of each folder, and the group test still sees the marker as
// a lookup of it would.

#include <functional>

#include "platform/fs/HostNames.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Lines = std::vector<std::string>;

class TreeRebuild : public MainWindowTest {};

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
