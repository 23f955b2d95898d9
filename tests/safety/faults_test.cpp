// Faults of the disk under the programs: a read-only library, a drive that
// is missing or mapped nowhere, a library outside every mapped drive, and
// folders that disappear while the library is scanned.

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "dialogs/frmMoveSet.h"
#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "mainwindow/LibraryCheck.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

using Seeds = std::vector<int>;

// A folder tree made read-only for as long as the object lives: mounted
// read-only over itself when running as root (as a CD or a read-only share
// would be), its folders' write bits taken away otherwise.
class ReadOnlyTree {
public:
    // Write bits do not stop root, so root needs a read-only mount to have its writes refused. For
    // other users, taking the write bits from a folder is enough to stop entries being made,
    // removed or renamed in it.
    explicit ReadOnlyTree(std::filesystem::path top) : top_(std::move(top)) {
        if (::geteuid() == 0) {
            // Two calls are needed because Linux ignores the read-only flag when a bind mount is
            // first made; it takes effect only with the remount.
            mounted_ = ::mount(top_.c_str(), top_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       ::mount(nullptr, top_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            // The system's text for the error a read-only mount gives, which the programs'
            // messages are expected to end with. The other branch ends in a different error and so
            // in a different text.
            reason_ = "Read-only file system";
            return;
        }
        // Added by hand because the recursive iterator does not give the folder it starts from.
        folders_.push_back(top_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top_))
            if (entry.is_directory()) folders_.push_back(entry.path());
        for (const auto& folder : folders_)
            std::filesystem::permissions(folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write, std::filesystem::perm_options::remove);
        reason_ = "Permission denied";
    }
    // Must run before the drive's folders are deleted, which would fail on a locked tree. A test
    // gets this by holding the object as a local variable.
    ~ReadOnlyTree() {
        // Detached lazily, because the test's working directory lies in the mounted tree and an
        // ordinary unmount would be refused as busy.
        if (mounted_) ::umount2(top_.c_str(), MNT_DETACH);
        // The list is empty when the tree was mounted, so this does nothing then. Otherwise the
        // owner's write bit is enough to let the tree be changed and deleted again.
        for (const auto& folder : folders_)
            std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
    // The host's words for a refused write.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path top_;
    std::vector<std::filesystem::path> folders_;
    bool mounted_ = false;
    std::string reason_;
};

class Faults : public MainWindowTest {
public:
    // Every file below the library with its bytes, and every folder.
    std::map<std::string, std::string> libraryState() const {
        // Two of these maps are equal only if the paths and the bytes are the same, so one
        // comparison shows a file that was added, lost or altered.
        std::map<std::string, std::string> state;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.library()))
            state[entry.path().string()] = entry.is_directory() ? "<folder>" : TestDrive::read(entry.path());
        return state;
    }
    std::vector<std::string> told() const {
        // Title and text are joined with a bar, in the order shown, so that a test can compare a
        // whole session as one list.
        std::vector<std::string> out;
        for (const MessageRequest& m : dialogs->messages) out.push_back((m.title + "|" + m.text).toStdString());
        return out;
    }
    // Starts the main window over a file system whose drives.ini holds `ini`.
    void startWith(const std::string& ini) {
        const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
        // The file has to be there before the file system is built from this environment on the
        // next line.
        drive.file(env.configHome / "vistrel" / "drives.ini", ini);
        mapped = std::make_unique<fs::FileSystem>(fs::FileSystem::fromEnvironment(env));
        // New dialogs for each start, so told() lists only what this window has shown.
        dialogs = std::make_unique<ScriptedDialogs>();
        values = std::make_unique<ProgramValues>();
        window = std::make_unique<frmVistrel>(*values, *mapped, *dialogs);
        window->trash = Trash(env.dataHome);
        window->Form_Load();
        window->Form_Activate();
    }

    std::unique_ptr<fs::FileSystem> mapped;
};

TEST_F(Faults, AReadOnlyLibraryRefusesEveryChangeAndSaysWhy) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    drive.group("G");
    makeSet("G/In", {0, 1, 2});
    drive.file(drive.lib("logo.ini"), "[Colors]\r\nHeadings=255\r\n");
    // The picture lies outside the library and stays readable, so making the new set can fail only
    // at writing its folder.
    drive.screen(drive.drive() / "pics" / "new.bmp", 500);
    installAll();
    // Taken before the lock, and compared at the end with what is left after all the refused
    // commands.
    const auto before = libraryState();
    ReadOnlyTree locked(drive.library());
    // A process keeps the folder it is in when something is mounted over it, so without entering
    // it again relative paths would still reach the writable tree beneath.
    std::filesystem::current_path(drive.library());  // the working directory on the locked tree too
    const std::string refused = ": " + locked.reason();

    start();
    // The answer is queued before the click that asks for it. 65280 is 0x00FF00, green alone,
    // hence the colour (0, 255, 0) expected below.
    dialogs->answerColour(65280);
    window->mnuCustomizeColorsBackground_Click();
    // The new colour holds for this session although writing it to logo.ini was refused.
    EXPECT_EQ(window->surface->palette().color(QPalette::Window), QColor(0, 255, 0));

    frmNewGroup group(*values, drive.fs(), *dialogs, window.get());
    group.txtGroupName->setText("Fresh");
    group.cmdOK_Click();

    frmNewSet set(*values, drive.fs(), *dialogs, window.get());
    dialogs->answerFile(QStringLiteral("C:\\pics\\new.bmp"));
    set.cmdSelectLogos_Click(0);
    set.txtSetName->setText("Fresh");
    set.cmdOK_Click();

    // Installing writes no library file: it still works.
    click("Set\\");
    window->cmdSetCur_Click();
    EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
    window->cmdRestore_Click();
    // Restoring reads the Originals set, screens 300 to 302, and writes only to the install paths
    // outside the locked tree.
    EXPECT_EQ(installedOnDisk(), (Seeds{300, 301, 302}));

    // The library commands, each answered Yes where it asks.
    const auto yes = [&] { dialogs->answerMessage(MessageAnswer::Yes); };
    click("Set\\");
    // Queued for the question about the Originals set only. Deleting the set asks nothing, as the
    // expected messages show.
    yes();
    window->mnuLogoOriginal_Click();
    window->mnuLogoDelSet_Click();
    click("G\\");
    yes();
    window->mnuLogoDelGroup_Click();
    // The group is still there after the refused deletion, so it can be selected again for the
    // next command.
    click("G\\");
    yes();
    window->mnuLogoRemGroup_Click();
    click("Set\\");
    frmMoveSet move(*values, drive.fs(), *dialogs, window.get());
    // The first node below the root is the group G, which makes C:\Vistrel\G\Set the target named
    // in the refusal.
    move.TreeView1->setCurrentIndex(move.TreeView1->nodes().index(0, 0, move.TreeView1->nodes().index(0, 0)));
    move.TreeView1_Click();
    move.cmdSelect_Click();

    // The list below holds questions and refusals together, in the order of the commands above.
    // Installing and restoring add nothing to it, so a message from either would also fail the
    // comparison.
    const std::string r = refused;
    EXPECT_EQ(told(), (std::vector<std::string>{
                          "Vistrel|Your choice could not be kept for the next start; it lasts until Vistrel closes.\n\n"
                          "write C:\\Vistrel\\logo.ini" + r,
                          "Vistrel|The group C:\\Vistrel\\Fresh could not be made.\n\nmake folder C:\\Vistrel\\Fresh" + r,
                          "Vistrel|The set C:\\Vistrel\\Fresh could not be made.\n\nmake folder C:\\Vistrel\\Fresh" + r,
                          "Recreating Originals Set|Are you sure you want to copy your New Logo Settings into your "
                          "Originals set?",
                          "Vistrel|Not every screen could be copied into your Originals set.\n\n"
                          "copy C:\\Vistrel\\Originals\\logo.sys" + r + "\ncopy C:\\Vistrel\\Originals\\logow.sys" + r +
                              "\ncopy C:\\Vistrel\\Originals\\logos.sys" + r,
                          "Vistrel|The set could not be deleted completely.\n\n"
                          "delete C:\\Vistrel\\Set\\logo.sys" + r + "\ndelete C:\\Vistrel\\Set\\logow.sys" + r +
                              "\ndelete C:\\Vistrel\\Set\\logos.sys" + r + "\nremove folder C:\\Vistrel\\Set" + r,
                          "Delete Logo Group|Are you sure you want to delete the current Group and all it's Sets?",
                          "Vistrel|The group could not be deleted completely.\n\n"
                          "delete C:\\Vistrel\\G\\In\\logo.sys" + r + "\nremove folder C:\\Vistrel\\G\\In" + r +
                              "\nC:\\Vistrel\\G was left in place: it still holds In.",
                          "Delete Logo Group|Are you sure you want to remove the current Group\rand move all its Sets up "
                          "one level?",
                          "Vistrel|The group could not be removed completely.\n\nmake folder C:\\Vistrel\\In" + r +
                              "\nC:\\Vistrel\\G was left in place: it still holds In.",
                          "Vistrel|The set could not be moved.\n\nmake folder C:\\Vistrel\\G\\Set" + r}));
    EXPECT_EQ(libraryState(), before);
}

TEST_F(Faults, AMissingOrUnmappedDriveIsNamedInEveryRefusal) {
    const std::string driveC = drive.drive().string();
    const struct Case {
        const char* name;
        std::string ini;
        // A heading and its explanation with an empty line between them, which is the place where
        // the Randomizer's form differs.
        std::string refusal;  // as the window shows it; the Randomizer puts it on one line
    } cases[] = {
        {"the Windows folder on a drive mapped nowhere",
         "[Mounts]\nC:\\=" + driveC + "\n[Windows]\nDirectory=D:\\WINDOWS\n",
         "The Windows folder D:\\WINDOWS is on no mapped drive, so nothing was installed.\n\n"
         "read attributes D:\\WINDOWS: no folder is mapped to drive D:"},
        {"the Windows folder on a drive that is gone",
         "[Mounts]\nC:\\=" + driveC + "\nW:\\=" + driveC + "/unplugged\n[Windows]\nDirectory=W:\\WINDOWS\n",
         "The Windows folder W:\\WINDOWS is not there, so nothing was installed.\n\n"
         "Choose the drive that holds Windows with Windows Drive, or vistrel drive C:."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a library built anew. The working directory was inside the removed
        // folder, so it has to be entered again once the folder is back.
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        makeOriginals();
        makeSet("Set", {0, 1, 2});
        installAll();
        startWith(c.ini);
        // C: is mapped, so slot 0 shows the installed screen 400. The other two lie in a Windows
        // folder that cannot be reached, and their previews count as 0.
        EXPECT_EQ(installedPreviews(), (Seeds{400, 0, 0}));
        click("Set\\");
        window->cmdSetCur_Click();
        // Known before anything is written: nothing is, and it is told once.
        EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
        // The refused install must not leave the chosen set's screens in the previews.
        EXPECT_EQ(installedPreviews(), (Seeds{400, 0, 0}));
        EXPECT_EQ(told(), (std::vector<std::string>{"Vistrel|" + c.refusal}));

        // The Randomizer names the same refusal and writes nothing either.
        const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), c.ini);
        EXPECT_EQ(run.status, 1);
        std::string line = c.refusal;
        // The Randomizer prints one line for each message, so the empty line between heading and
        // explanation becomes a single space.
        line.replace(line.find("\n\n"), 2, " ");
        EXPECT_EQ(run.err, "Randomizer: " + line + "\n");
        EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    }
}

TEST_F(Faults, ADrivesIniThatMapsNothingFallsBackToTheDefaultDrive) {
    makeOriginals();
    makeSet("Set", {0, 1, 2});
    installAll();
    const auto ownDriveC = drive.root() / "data" / "vistrel" / "drive_c";
    using namespace std::string_literals;
    // An empty file and one of broken lines. The s suffix makes strings that keep their length;
    // without it the second text would end at the zero byte inside it.
    for (const std::string& ini : {""s, "\x01\xFF[Mounts\0]\r\n=\n\xEF\xBB\xBFQ:=\n[Windows]\nDirectory=\x01\n"s}) {
        SCOPED_TRACE(ini.size());
        // Removed before each run, so the check for a missing logo.sys below speaks of this run
        // alone.
        std::filesystem::remove_all(ownDriveC);
        const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), ini);
        EXPECT_EQ(run.status, 1);
        // C:\ is Vistrel's own folder, which has no Windows folder until one
        // is made: known before anything is written, so nothing is.
        EXPECT_EQ(run.err, "Randomizer: The Windows folder C:\\WINDOWS is not there, so nothing was installed. "
                           "Choose the drive that holds Windows with Windows Drive, or vistrel drive C:.\n");
        EXPECT_EQ(TestDrive::read(ownDriveC / "logo.sys"), "<missing>");
        // The test's own drive is mapped by neither text, so its screens must be as they were.
        EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));
    }
}

TEST_F(Faults, ALibraryOnNoMappedDriveIsRefusedWithItsHostFolder) {
    // C:\ is the drive, and no Z:\ covers the rest of the host.
    const std::string mounts =
        "[Mounts]\nC:\\=" + drive.drive().string() + "\nZ:\\=" + (drive.root() / "z").string() + "\n";
    const auto elsewhere = drive.root() / "elsewhere";
    drive.folder(elsewhere / "Originals");
    drive.folder(drive.root() / "z");
    installAll();

    std::filesystem::current_path(elsewhere);
    const fs::Environment env{drive.root() / "config", drive.root() / "data", drive.root() / "state"};
    drive.file(env.configHome / "vistrel" / "drives.ini", mounts);
    fs::FileSystem files = fs::FileSystem::fromEnvironment(env);
    const auto ini = env.configHome / "vistrel" / "drives.ini";
    ScriptedDialogs told;
    EXPECT_FALSE(libraryIsReachable(files, told, ini));
    // Checked with ASSERT because the lines below read the first message, which must exist.
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].title, "Vistrel");
    EXPECT_EQ(told.messages[0].text.toStdString(),
              "Vistrel cannot use the folder " + elsewhere.string() + " as its library: no drive that " +
                  ini.string() + " maps holds it.\n\n"
                  "Map a drive to it in that file, or start Vistrel in a folder on a mapped drive.");

    const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, elsewhere, mounts);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Randomizer: the working directory " + elsewhere.string() +
                           " is on no drive that drives.ini maps; nothing was installed\n");
    // With C: mapped properly the Randomizer could have reached the install paths, so unchanged
    // screens show that it stopped because of the library.
    EXPECT_EQ(installedOnDisk(), (Seeds{400, 401, 402}));

    // On a mapped drive the same check passes without a word.
    std::filesystem::current_path(drive.library());
    ScriptedDialogs silent;
    EXPECT_TRUE(libraryIsReachable(files, silent, ini));
    EXPECT_TRUE(silent.messages.empty());
}

TEST_F(Faults, FoldersRemovedWhileTheLibraryIsScannedAreSimplyLeftOut) {
    makeOriginals();
    makeDefault();
    // Eight groups of six sets give 48 sets. The first four groups are the ones that change below;
    // the rest must stay in the tree throughout.
    for (int g = 0; g < 8; ++g) {
        drive.group("G" + std::to_string(g));
        for (int s = 0; s < 6; ++s) makeSet("G" + std::to_string(g) + "/S" + std::to_string(s), {0});
    }
    makeSet("Stable", {0, 1, 2});
    installAll();
    start();
    const std::vector<std::string> settled = treeLines();
    // A line for a set holds its group's path after the bracket, so these four keys match the
    // changing groups and the sets in them alike.
    const auto changing = [](const std::string& line) {
        for (const char* key : {"[G0\\", "[G1\\", "[G2\\", "[G3\\"})
            if (line.find(key) != std::string::npos) return true;
        return false;
    };

    // Half the groups come and go, with their sets, while the tree is rebuilt.
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            for (int g = 0; g < 4; ++g) {
                // With an error code the removal reports failure without throwing. An exception
                // leaving the thread's function would end the whole test program.
                std::error_code ec;
                std::filesystem::remove_all(drive.lib("G" + std::to_string(g)), ec);
                drive.group("G" + std::to_string(g));
                // The sets come back as bare folders without screens. The tree is still expected
                // to match the settled one at the end.
                for (int s = 0; s < 6; ++s) drive.folder(drive.lib("G" + std::to_string(g) + "/S" + std::to_string(s)));
            }
        }
    });
    for (int rebuild = 0; rebuild < 150; ++rebuild) {
        window->Form_Activate();
        // Whatever of the changing groups was seen, the rest is all there and in order.
        const std::vector<std::string> lines = treeLines();
        EXPECT_TRUE(std::is_sorted(values->SetList.begin(), values->SetList.end()));
        // Comparing neighbours is enough to find a duplicate, because the list was just checked to
        // be sorted.
        EXPECT_EQ(std::adjacent_find(values->SetList.begin(), values->SetList.end()), values->SetList.end());
        // Both lists are reduced to the lines that do not change, so the comparison does not
        // depend on how much of the other groups this rebuild happened to see.
        std::vector<std::string> steady, steadySettled;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(steady), [&](auto& l) { return !changing(l); });
        std::copy_if(settled.begin(), settled.end(), std::back_inserter(steadySettled),
                     [&](auto& l) { return !changing(l); });
        ASSERT_EQ(steady, steadySettled) << "rebuild " << rebuild;
        // Selecting and installing a set must work from a tree that was built while folders were
        // vanishing.
        click("Stable\\");
        window->cmdSetCur_Click();
    }
    // The thread looks at the flag only between rounds, so it finishes the round it is in. After
    // the join all four groups and their 24 set folders exist again, which the last comparison
    // relies on.
    stop = true;
    churn.join();
    // A folder that vanished during a scan is no error to tell the user about, in any of the 150
    // rebuilds.
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(installedOnDisk(), (Seeds{100, 101, 102}));
    window->Form_Activate();
    EXPECT_EQ(treeLines(), settled);
}

}  // namespace
