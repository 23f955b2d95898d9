// The window's part in what Vistrel remembers: Leave Out of Random on set and
// group nodes, Undo Install, and the history every install leaves, whichever
// program made it (the window, the Randomizer, vistrel).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "library/commands/DrawSettings.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"
#include "tests/platform/FatImage.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Runs the window inside the test and the Randomizer and vistrel as programs of their own, all on
// one drive and library, to check that they share one history of installs and one list of nodes
// left out of random. The shared state lies in files, the history under stateHome() and the list
// in logo.ini, so what one program does shows up in the next. Screens are told apart by seed: Sun
// has 100 to 102, the Originals 300 to 302, the screens installed at first 400 to 402, and Moon
// starts at 500.
const char* const kScreenNames[] = {"logo.sys", "logow.sys", "logos.sys"};

// The helpers are public because the install table and the test body of MemoryUndo call them on a
// MemoryCase from outside the class.
class Memory : public MainWindowTest {
public:
    // Originals, the set Sun, the group G with the set Moon, and screens installed.
    Memory() {
        makeOriginals();
        makeSet("Sun", {0, 1, 2});
        drive.group("G");
        makeScreens("G/Moon", {0, 1, 2}, 500);
        installAll();
    }
    ProgramRun vistrel(const std::vector<std::string>& args) {
        return runProgram(drive, VISTREL_CLI, drive.library(), args);
    }
    ProgramRun randomizer() { return runProgram(drive, VISTREL_RANDOMIZER, drive.library()); }

    // Each item of the first menu from Delete Set on, as caption (or "-").
    std::vector<std::string> captions(QMenu* menu) const {
        std::vector<std::string> out;
        // Hidden items are listed too, so a test can compare the whole order of a menu whichever
        // node is selected.
        for (QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }
    // An installed screen's bytes and DOS attributes, as a test compares them.
    std::string installedState(int slot) {
        // The absent case has to return first, since the attributes are dereferenced below without
        // a test. Otherwise the result is the bytes followed by letters in a fixed order, so a
        // hidden system file without other attributes ends in " h s".
        const std::filesystem::path file = installed(slot);
        if (!std::filesystem::exists(file)) return "<absent>";
        auto a = drive.fs().attributes(drive.fs().windowsPath(file));
        return TestDrive::read(file) + (a->readOnly ? " r" : "") + (a->hidden ? " h" : "") + (a->system ? " s" : "") +
               (a->archive ? " a" : "");
    }
};

// A Memory fixture made inside a test, once per case of a table.
struct MemoryCase : Memory {
    // testing::Test leaves TestBody() pure virtual, so an object can only be made once it is
    // overridden. GoogleTest does not drive such an object and SetUp() is not called for it; the
    // library is there because Memory's constructor makes it.
    void TestBody() override {}
};

TEST_F(Memory, LeaveOutOfRandomSitsAfterDeleteSetForSetsAndGroups) {
    start();
    EXPECT_EQ(captions(window->mnuLogo),
              (std::vector<std::string>{"&New Set...", "New &Group...", "&Add To Group...", "-", "&Delete Set",
                                        "&Leave Out of Random", "Delete Group", "Remove Group", "-",
                                        "Remake &Original Set", "Create &Default Set...", "-", "&Randomize Sets",
                                        "&Import Screens...", "&Undo Install", "R&edo Install", "&Windows Drive...", "-", "E&xit"}));
    EXPECT_EQ(captions(window->mnuTree),
              (std::vector<std::string>{"&New Set...", "New &Group...", "&Add To Group...", "-", "&Delete Set",
                                        "&Leave Out of Random", "Delete Group", "Remove Group"}));
    EXPECT_EQ(window->mnuLogoLeaveOut->objectName(), "mnuLogoLeaveOut");
    EXPECT_EQ(window->mnuTreeLeaveOut->objectName(), "mnuTreeLeaveOut");

    // Shown, and checked as stored, for sets and groups; never for the root;
    // checked for good on the Originals, which are never drawn.
    const struct {
        std::string key;
        bool shown, checked, enabled;
    } nodes[] = {{"First", false, false, true},     {"Sun\\", true, false, true}, {"G\\", true, false, true},
                 {"G\\Moon\\", true, false, true},  {"Originals\\", true, true, false}};
    for (const auto& node : nodes) {
        click(node.key);
        EXPECT_EQ(window->mnuLogoLeaveOut->isVisible(), node.shown) << node.key;
        if (!node.shown) continue;
        EXPECT_EQ(window->mnuLogoLeaveOut->isChecked(), node.checked) << node.key;
        EXPECT_EQ(window->mnuLogoLeaveOut->isEnabled(), node.enabled) << node.key;
    }

    click("G\\");
    window->mnuLogoLeaveOut->trigger();
    EXPECT_TRUE(window->mnuLogoLeaveOut->isChecked());
    click("G\\Moon\\");
    window->TreeView1_MouseUp(2);
    window->mnuTree->close();
    EXPECT_TRUE(window->mnuTreeLeaveOut->isVisible());
    EXPECT_FALSE(window->mnuTreeLeaveOut->isChecked());
    window->mnuTreeLeaveOut->trigger();
    EXPECT_TRUE(window->mnuTreeLeaveOut->isChecked());
    EXPECT_EQ(withoutOriginalsDrive(TestDrive::read(drive.lib("logo.ini"))), "[Left Out of Random]\nG\\=1\nG\\Moon\\=1\n");
    window->mnuLogoLeaveOut->trigger();  // the same node, from the first menu: taken back in
    EXPECT_FALSE(window->mnuLogoLeaveOut->isChecked());
    EXPECT_EQ(withoutOriginalsDrive(TestDrive::read(drive.lib("logo.ini"))), "[Left Out of Random]\nG\\=1\n");
    click("G\\");
    EXPECT_TRUE(window->mnuLogoLeaveOut->isChecked());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Memory, UndoInstallPutsBackWhatSetAsCurrentReplaced) {
    start();
    EXPECT_EQ(window->mnuLogoUndo->objectName(), "mnuLogoUndo");
    EXPECT_EQ(window->mnuLogoUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The fixture put its screens on the drive directly, not through an install, so there is
    // nothing to undo yet.
    EXPECT_FALSE(window->mnuLogoUndo->isEnabled());

    click("Sun\\");
    window->cmdSetCur_Click();
    click("G\\Moon\\");
    window->cmdSetCur_Click();
    EXPECT_TRUE(dialogs->messages.empty());  // recorded without a word
    EXPECT_TRUE(window->mnuLogoUndo->isEnabled());

    // Each undo goes back one install: from Moon's screens to 100, 101, 102, then to the 400, 401,
    // 402 that were there before Sun. An undo does not count as something to undo, or the second
    // one would bring Moon back and the item would stay enabled.
    window->mnuLogoUndo->trigger();
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(installedPreviews(), (std::vector<int>{100, 101, 102}));
    window->mnuLogoUndo->trigger();
    EXPECT_EQ(installedOnDisk(), (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(installedPreviews(), (std::vector<int>{400, 401, 402}));
    EXPECT_FALSE(window->mnuLogoUndo->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

// A plain TEST, because each kind of install needs a fresh drive, library and history, which a
// MemoryCase made in the loop provides.
TEST(MemoryUndo, EachKindOfInstallUndoneToTheFormerBytesAndAttributes) {
    // Before each install: logo.sys an ordinary screen, logow.sys the
    // Originals' copy marked hidden and system, no logos.sys at all.
    const struct {
        // The text is more than a label for failures: it must equal the name the history gives the
        // install, since the output of undo is expected to begin with "Undid " and this text.
        const char* kind;
        std::function<void(MemoryCase&)> install;
    } kinds[] = {
        {"Set as Current",
         [](MemoryCase& m) {
             m.start();
             m.click("G\\Moon\\");
             m.window->cmdSetCur_Click();
         }},
        {"Restore originals",
         [](MemoryCase& m) {
             m.start();
             m.window->cmdRestore_Click();
         }},
        {"Randomizer", [](MemoryCase& m) { EXPECT_EQ(m.randomizer().status, 0); }},
        {"vistrel install", [](MemoryCase& m) { EXPECT_EQ(m.vistrel({"install", "Sun"}).status, 0); }},
        {"vistrel restore", [](MemoryCase& m) { EXPECT_EQ(m.vistrel({"restore"}).status, 0); }},
        {"vistrel random", [](MemoryCase& m) { EXPECT_EQ(m.vistrel({"random"}).status, 0); }},
    };
    for (const auto& kind : kinds) {
        MemoryCase m;
        // This order matters: the screen is written first and then marked, and the state is noted
        // before the install. Slot 0 keeps seed 400, slot 1 becomes 301 with attributes, slot 2 is
        // gone, so one undo has to cover a plain file, a marked one and an absent one.
        m.drive.screen(m.installed(1), 301);
        m.drive.hide(m.installed(1), true);
        std::filesystem::remove(m.installed(2));
        const std::vector<std::string> before{m.installedState(0), m.installedState(1), m.installedState(2)};
        ASSERT_EQ(before[2], "<absent>");

        kind.install(m);
        // Shows that the install did write the absent slot; without this, an install that did
        // nothing would pass the comparison after the undo.
        EXPECT_NE(m.installedState(2), "<absent>") << kind.kind;
        // The undo is made by vistrel even for installs from the window or the Randomizer, so it
        // works only if they all write to the same history.
        const ProgramRun undone = m.vistrel({"undo"});
        EXPECT_EQ(undone.status, 0) << kind.kind << ": " << undone.err;
        EXPECT_EQ((std::vector<std::string>{m.installedState(0), m.installedState(1), m.installedState(2)}), before)
            << kind.kind;
        EXPECT_TRUE(undone.out.starts_with("Undid " + std::string(kind.kind))) << undone.out;
        EXPECT_TRUE(undone.out.ends_with("C:\\WINDOWS\\logos.sys: removed, as there was none\n")) << undone.out;
        EXPECT_TRUE(m.dialogs->messages.empty()) << kind.kind;
    }
}

TEST_F(Memory, HistoryListsInstallsOfEveryProgramNewestFirst) {
    start();
    click("Sun\\");
    window->cmdSetCur_Click();
    ASSERT_EQ(randomizer().status, 0);
    ASSERT_EQ(vistrel({"install", "G/Moon"}).status, 0);
    window->cmdRestore_Click();
    ASSERT_EQ(vistrel({"undo"}).status, 0);

    const ProgramRun run = vistrel({"history"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(run.out.substr(start + 21, end - start - 21));  // after the time
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].substr(0, 33), "vistrel undo       Originals  Put");
    EXPECT_EQ(lines[1], "Restore originals  Originals  undone");
    EXPECT_EQ(lines[2], "vistrel install    G/Moon");
    EXPECT_TRUE(lines[3].starts_with("Randomizer         ")) << lines[3];
    EXPECT_EQ(lines[4], "Set as Current     Sun");

    const ProgramRun json = vistrel({"history", "--json"});
    EXPECT_NE(json.out.find("\"by\": \"Set as Current\", \"set\": \"Sun\", \"outcome\": \"installed\", "
                            "\"undone\": false, \"note\": \"\"}\n]\n"),
              std::string::npos)
        << json.out;
}

TEST_F(Memory, FailedAndPartialInstallsAreRecordedAsSuch) {
    // The Randomizer stops at the missing Default screen: two slots copied.
    makeDefault({0, 1});
    drive.folder(drive.lib("Empty"));
    std::filesystem::remove_all(drive.lib("Sun"));
    std::filesystem::remove_all(drive.lib("G"));
    EXPECT_EQ(randomizer().status, 1);
    const ProgramRun run = vistrel({"history", "--json"});
    EXPECT_NE(run.out.find("\"by\": \"Randomizer\", \"set\": \"Empty\", \"outcome\": \"partial\", \"undone\": false, "
                           "\"note\": \"The screen C:\\\\Vistrel\\\\default\\\\logos.sys could not be installed. "
                           "copy C:\\\\Vistrel\\\\default\\\\logos.sys: No such file or directory"),
              std::string::npos)
        << run.out;
}

TEST_F(Memory, ADamagedStateIsSetAsideAndOneThatCannotKeepTheScreensStopsTheChange) {
    // First use: no state at all, and a silent run.
    ProgramRun run = randomizer();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::filesystem::path folder;
    for (const auto& entry : std::filesystem::directory_iterator(drive.stateHome() / "vistrel"))
        if (entry.path().filename() != "originals") folder = entry.path();
    const std::filesystem::path state = folder / "state.txt";
    ASSERT_TRUE(std::filesystem::exists(state));

    // Damaged: set aside, told, and the screens installed all the same: a good run.
    std::filesystem::remove(installed(0));
    drive.file(state, "vistrel-state 1\ninstall\tnot a time\n");
    run = randomizer();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::filesystem::exists(installed(0)));
    std::filesystem::path aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("state-damaged-")) aside = entry.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(TestDrive::read(aside), "vistrel-state 1\ninstall\tnot a time\n");
    EXPECT_EQ(run.err, "Randomizer: The history of installs " + state.string() + " was damaged. It was set aside as " +
                           aside.string() + ", and a new history was begun.\n");
    EXPECT_EQ(vistrel({"history"}).out.find('\n'), vistrel({"history"}).out.size() - 1);  // the one new entry

    // Unusable: a file where the state folder would be. The screens from
    // before could not be kept, so nothing is installed.
    std::filesystem::remove_all(drive.stateHome());
    drive.file(drive.stateHome(), "not a folder");
    std::filesystem::remove(installed(0));
    const std::vector<int> before = installedOnDisk();
    run = randomizer();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(installedOnDisk(), before);
    EXPECT_TRUE(run.err.starts_with("Randomizer: Vistrel's history of installs could not be opened, so the screens "
                                    "installed now could not be kept for an undo and nothing was installed. make folder " +
                                    (drive.stateHome() / "vistrel").string()))
        << run.err;

    // The window says so in one message, and changes nothing either.
    start();
    click("Sun\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), before);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith("Vistrel's history of installs could not be opened"))
        << dialogs->messages[0].text.toStdString();
}

TEST_F(Memory, LeftOutOnTheCommandLineAndNothingToUndo) {
    ProgramRun run = vistrel({"leave-out", "g/moon"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Left out of random: G/Moon\n");
    run = vistrel({"list"});
    EXPECT_NE(run.out.find("G/Moon     logo.sys, logow.sys, logos.sys  (left out of random)\n"), std::string::npos)
        << run.out;
    run = vistrel({"take-in", "G/Moon"});
    EXPECT_EQ(run.out, "Taken back into random: G/Moon\n");
    run = vistrel({"leave-out", "Originals"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vistrel leave-out: The Originals and the Default set are never drawn at random.\n");
    EXPECT_EQ(TestDrive::read(drive.lib("logo.ini")), "[Left Out of Random]\n");

    run = vistrel({"undo"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vistrel undo: There is no install to undo.\n");
    run = vistrel({"history"});
    EXPECT_EQ(run.out, "No install has been recorded for this library and drive yet.\n");
}

// Drive C: a disk image: an install there is undone as on a folder, to the
// former bytes and attributes, and a screen that was not there is taken off.
TEST_F(Memory, InstallsOnADiskImageAreUndoneAsOnAFolder) {
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    fs::fstest::FatImage image(drive.root() / "win95.img", fs::fstest::FatImage::Layout::Partitioned);
    image.put("/logo.sys", TestDrive::screenBytes(400));
    image.put("/WINDOWS/logow.sys", TestDrive::screenBytes(301), "+h +s");
    // C: is the image, while the library stays a host folder reached through Z:, so installs copy
    // from the host into the image.
    const std::string drivesIni = "[Mounts]\nC:\\=image:" + image.file().string() + "\nZ:\\=/\n[Library]\nFolder=" +
                                  drive.library().string() + "\n";
    const char* const paths[] = {"/logo.sys", "/WINDOWS/logow.sys", "/WINDOWS/logos.sys"};
    // Stands for each file by a hash of its bytes and its attributes, which keeps the compared
    // values short. The hashes are compared within this one run only, which is as far as std::hash
    // can be relied on.
    auto screens = [&] {
        std::vector<std::string> out;
        for (const char* path : paths)
            out.push_back(std::to_string(std::hash<std::string>()(image.read(path))) + image.attributes(path));
        return out;
    };
    const std::vector<std::string> before = screens();
    // A read of a file that is not on the image gives "<failed>", so this confirms that the third
    // screen is absent to begin with.
    ASSERT_EQ(image.read(paths[2]), "<failed>");

    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } installs[] = {{VISTREL_CLI, {"install", "Sun"}}, {VISTREL_RANDOMIZER, {}}, {VISTREL_CLI, {"random"}}};
    // The installs share one image and one history, so each round relies on the undo before it
    // having restored the starting state.
    for (const auto& install : installs) {
        ProgramRun run = runProgram(drive, install.program, drive.library(), drivesIni, install.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(screens(), before) << install.program;
        run = runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, {"undo"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.ends_with("C:\\WINDOWS\\logos.sys: removed, as there was none\n")) << run.out;
        EXPECT_EQ(screens(), before) << install.program;
    }
    // Repeated writing and removing must also leave a file system that fsck has no complaint
    // about.
    EXPECT_EQ(image.fsck(), "");
    // The history is the image's own, apart from that of the folder drive C:.
    EXPECT_EQ(vistrel({"history"}).out, "No install has been recorded for this library and drive yet.\n");
}

// A virtual machine holding the image: an undo or install is refused once,
// naming it, and recorded as a failed change that wrote nothing, which is no
// step to undo and keeps the undo of the install before it within reach.
TEST_F(Memory, ChangesRefusedUnderAHoldWriteNothingAndBlockNoUndo) {
    if (!fs::fstest::imageToolsPresent()) GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
    fs::fstest::FatImage image(drive.root() / "win95.img", fs::fstest::FatImage::Layout::Partitioned);
    image.put("/logo.sys", TestDrive::screenBytes(400));
    image.put("/WINDOWS/logow.sys", TestDrive::screenBytes(401));
    image.put("/WINDOWS/logos.sys", TestDrive::screenBytes(402));
    const std::string drivesIni = "[Mounts]\nC:\\=image:" + image.file().string() + "\nZ:\\=/\n[Library]\nFolder=" +
                                  drive.library().string() + "\n";
    auto run = [&](std::vector<std::string> args) { return runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, args); };
    ASSERT_EQ(run({"install", "Sun"}).status, 0);
    const std::string installed = image.read("/logo.sys");

    // A lock on the first bytes of the image, where a virtual machine's lies.
    const int vm = ::open(image.file().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(vm, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 100;
    ASSERT_EQ(::fcntl(vm, F_OFD_SETLK, &lock), 0);
    for (const char* command : {"undo", "redo", "restore"}) {
        const ProgramRun refused = run({command});
        EXPECT_EQ(refused.status, 1) << command;
        EXPECT_EQ(refused.out, "") << command;
        EXPECT_TRUE(refused.err.starts_with(std::string("vistrel ") + command + ": The disk image of drive C: is in use, so nothing was "))
            << refused.err;
        EXPECT_NE(refused.err.find("locked by"), std::string::npos) << refused.err;
        EXPECT_EQ(image.read("/logo.sys"), installed) << command;
    }
    ::close(vm);
    const ProgramRun history = run({"history"});
    EXPECT_NE(history.out.find("vistrel restore  Originals  failed: The disk image of drive C: is in use"), std::string::npos)
        << history.out;

    // The install before them is undone, whatever failed since.
    const ProgramRun undone = run({"undo"});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_TRUE(undone.out.starts_with("Undid vistrel install of Sun at ")) << undone.out;
    EXPECT_EQ(image.read("/logo.sys"), TestDrive::screenBytes(400));
}

// Sets imported from a pack join the round without repeats as any new set does.
TEST_F(Memory, ImportedSetsJoinTheRoundWithoutRepeats) {
    ASSERT_EQ(vistrel({"randomize", "on", "--no-repeats"}).status, 0);
    std::multiset<std::string> drawn;
    auto draw = [&] {
        const ProgramRun run = vistrel({"random"});
        EXPECT_EQ(run.status, 0) << run.err;
        drawn.insert(run.out);
    };
    draw();
    for (int slot = 0; slot < 3; ++slot)
        drive.screen(drive.root() / "pack" / "Comet" / kScreenNames[slot], 700 + unsigned(slot));
    const ProgramRun imported = vistrel({"import", (drive.root() / "pack" / "Comet").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (int run = 0; run < 3; ++run) draw();
    EXPECT_EQ(drawn, (std::multiset<std::string>{"Installed the screens of Comet\n", "Installed the screens of G\n",
                                                 "Installed the screens of G/Moon\n",
                                                 "Installed the screens of Sun\n"}));
}

}  // namespace
