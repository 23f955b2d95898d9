// No command writes, deletes or changes anything outside the library and the
// three install locations, whatever names the user types or the library holds:
// sentinel trees beside the library, elsewhere on the drive and outside it stay
// byte for byte, mode for mode and attribute for attribute as they were. Each
// command is also seen to do its work, or to tell why not, so that a run in
// which nothing happened at all cannot pass.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "dialogs/frmMoveSet.h"
#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/Programs.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;

// Names a user might type, meant or not to reach out of the library.
const std::vector<std::string> kTypedNames = {
    ".", "..", "...", "..\\Fresh", "..\\..\\Sentinel", "..\\..\\outside\\Set", "C:\\Fresh", "C:Fresh", "\\Fresh",
    "Z:\\tmp", "\\\\server\\share", "../Fresh", "/tmp/Fresh", "Sentinel\\..\\..\\Fresh", "Fresh\\", "*", "?", "*.*",
    "Fresh\r\nx", "Fresh\tTab", "Fresh:stream", "CON", std::string(300, 'x'), "Originals", "originals", "Default",
};

class PathSafety : public MainWindowTest {
public:
    // A tree of screens, markers and settings of the shape the commands look for.
    void sentinel(const stdfs::path& top) {
        for (const char* folder : {"", "Set/", "G/In/", "Originals/", "Default/"})
            for (int slot = 0; slot < 3; ++slot)
                drive.screen(top / (std::string(folder) + std::string(kNames[slot])), 900 + slot);
        drive.file(top / "G" / "group.txt");
        drive.file(top / "logo.ini", "[Colors]\nBackground=255\n");
        drive.file(top / "notes.txt", "keep me");
        drive.file(top / "Set" / "notes.txt", "keep me too");
        drive.hide(top / "Set" / "logow.sys");
        stdfs::permissions(top / "Set" / "logos.sys", stdfs::perms::owner_write, stdfs::perm_options::remove);
    }

    // An entry's kind, bytes, mode and DOS attributes.
    static std::string entryState(const stdfs::path& path) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return "missing";
        char attrib[64] = {};
        ::lgetxattr(path.c_str(), "user.DOSATTRIB", attrib, sizeof attrib - 1);
        // The inode too: a file replaced by one of the same bytes was written.
        std::string what = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " + attrib + " ";
        if (S_ISLNK(st.st_mode)) what += "-> " + stdfs::read_symlink(path).string();
        else if (S_ISREG(st.st_mode)) what += std::to_string(std::hash<std::string>{}(TestDrive::read(path)));
        return what;
    }

    // Everything under the test's folder but the library, the installed
    // screens and the programs' own configuration, history and mounts.
    std::map<std::string, std::string> outsideState() const {
        const std::vector<stdfs::path> allowed = {
            drive.library(), installed(0), installed(1), installed(2),
            drive.root() / "config", drive.root() / "data", drive.stateHome(), drive.runtimeHome(), drive.root() / "stdout", drive.root() / "stderr",
            drive.root() / "startup", drive.root() / "autostart"};
        std::map<std::string, std::string> state;
        for (auto it = stdfs::recursive_directory_iterator(drive.root()); it != stdfs::recursive_directory_iterator();
             ++it) {
            const stdfs::path& path = it->path();
            if (std::find(allowed.begin(), allowed.end(), path) != allowed.end()) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            state[path.string()] = entryState(path);
        }
        return state;
    }

    // What the commands may change: the library and the installed screens.
    std::map<std::string, std::string> insideState() const {
        std::map<std::string, std::string> state;
        for (auto it = stdfs::recursive_directory_iterator(drive.library());
             it != stdfs::recursive_directory_iterator(); ++it)
            state[it->path().string()] = entryState(it->path());
        for (int slot = 0; slot < 3; ++slot) state[installed(slot).string()] = entryState(installed(slot));
        return state;
    }

    // Runs command, which must change the library or the installed screens,
    // or tell the user why it did not.
    template <class Command>
    void doneOrTold(const std::string& what, Command command) {
        const auto before = insideState();
        const std::size_t told = dialogs->messages.size();
        command();
        EXPECT_TRUE(insideState() != before || dialogs->messages.size() > told) << what << " did nothing and told nothing";
    }

    // What differs between two states: "new", "changed" or "gone", with the path.
    static std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> out;
        for (const auto& [path, what] : after) {
            auto old = before.find(path);
            if (old == before.end()) out.push_back("new " + path);
            else if (old->second != what) out.push_back("changed " + path);
        }
        for (const auto& [path, what] : before)
            if (!after.count(path)) out.push_back("gone " + path);
        return out;
    }

    // Clicks the node when the tree still has it. One that is gone went with
    // its group, or out of it, when the group was deleted or removed.
    bool clickIfThere(const std::string& key) {
        if (window->TreeView1->setCurrentKey(key)) {
            window->TreeView1_NodeClick();
            return true;
        }
        const std::string group = key.substr(0, key.find('\\') + 1);
        EXPECT_TRUE(takenApart.count(group)) << key << " left the tree, but its group was not taken apart";
        return false;
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> all;
        for (const QModelIndex& at : inTreeOrder(*window->TreeView1)) all.push_back(keyOf(at));
        return all;
    }
    NodePicture kind(const std::string& key) const { return NodePicture(node(key).data(kPictureRole).toInt()); }
    void yes() { dialogs->answerMessage(MessageAnswer::Yes); }

    // A short stand-in for the bytes of a file: "missing", or their hash.
    static std::string content(const stdfs::path& file) {
        const std::string bytes = TestDrive::read(file);
        return bytes == "<missing>" ? "missing" : std::to_string(std::hash<std::string>{}(bytes));
    }
    // The same for the file a Windows path names.
    std::string bytesAt(const std::string& path) {
        auto host = drive.fs().hostPath(path);
        return host ? content(*host) : "missing";
    }
    // The screens the upper previews were read from.
    std::vector<std::string> previewed() {
        return {bytesAt(values->NewLogoPath), bytesAt(values->NewLogowPath), bytesAt(values->NewLogosPath)};
    }
    std::vector<std::string> installedBytes() const {
        return {content(installed(0)), content(installed(1)), content(installed(2))};
    }
    std::vector<std::string> originalsBytes() const {
        std::vector<std::string> bytes;
        for (const char* name : kNames) bytes.push_back(content(drive.lib("Originals") / name));
        return bytes;
    }

    void newSet(const std::string& name, const std::string& target) {
        values->TargetGroup = target;
        frmNewSet dialog(*values, drive.fs(), *dialogs, window.get());
        for (int slot = 0; slot < 3; ++slot) {
            dialogs->answerFile(QString("C:\\Sentinel\\Set\\%1").arg(kNames[slot]));
            dialog.cmdSelectLogos_Click(slot);
        }
        if (dialog.txtSetName->isEnabled()) dialog.txtSetName->setText(QString::fromStdString(name));
        doneOrTold("New Set " + name + " in " + target, [&] { dialog.cmdOK_Click(); });
    }
    void newGroup(const std::string& name) {
        frmNewGroup dialog(*values, drive.fs(), *dialogs, window.get());
        dialog.txtGroupName->setText(QString::fromStdString(name));
        doneOrTold("New Group " + name, [&] { dialog.cmdOK_Click(); });
    }
    // Moves the node into the group the Move Set dialog lists at position group.
    void moveInto(const std::string& set, int group) {
        if (!clickIfThere(set)) return;
        frmMoveSet dialog(*values, drive.fs(), *dialogs, window.get());
        const QModelIndex groupNode = dialog.TreeView1->nodes().index(group, 0, dialog.TreeView1->nodes().index(0, 0));
        ASSERT_TRUE(groupNode.isValid()) << "the Move Set dialog lists no group " << group;
        dialog.TreeView1->setCurrentIndex(groupNode);
        dialog.TreeView1_Click();
        doneOrTold("Move Set " + set, [&] { dialog.cmdSelect_Click(); });
        window->Form_Activate();
    }
    // Deletes what the node is: Delete Set for a set, Delete Group or Remove
    // Group for a group, each asked and answered Yes.
    void remove(const std::string& key, bool wholeGroups) {
        if (!clickIfThere(key) || key == "First") return;
        if (kind(key) == NodePicture::Group) {
            takenApart.insert(key);
            yes();
            doneOrTold("Delete " + key, [&] {
                if (wholeGroups) {
                    window->mnuLogoDelGroup_Click();
                } else {
                    window->mnuLogoRemGroup_Click();
                }
            });
        } else {
            if (key == "Default\\") yes();
            doneOrTold("Delete Set " + key, [&] { window->mnuLogoDelSet_Click(); });
        }
        window->Form_Activate();
    }

    static constexpr const char* kNames[] = {"logo.sys", "logow.sys", "logos.sys"};
    std::set<std::string> takenApart;  // groups deleted or removed so far
};

TEST_F(PathSafety, NoCommandTouchesAnythingOutsideTheLibraryAndTheInstalledScreens) {
    sentinel(drive.drive() / "Sentinel");
    sentinel(drive.root() / "outside");
    sentinel(drive.drive() / "WINDOWS" / "Sentinel");

    // A library whose folder names look like paths, wildcards and reserved
    // names; each set's screens its own.
    makeOriginals();
    makeDefault();
    unsigned seed = 500;
    for (const char* set : {"Plain", "...", "*", "a?c", "C:", "..x", "Originals.old"})
        makeScreens(set, {0, 1, 2}, seed += 10);
    drive.group("G");
    for (const char* set : {"In", "*", "Originals", "Default"}) makeScreens(std::string("G/") + set, {0, 1, 2}, seed += 10);
    drive.group("Empty");
    drive.file(drive.lib("logo.ini"), "[Colors]\nImage=..\\..\\Sentinel\\logo.sys\n");
    installAll();
    const auto before = outsideState();

    start();
    // Every typed name, for a set in the root, in a group and as the Default set, and for a group.
    for (const std::string& name : kTypedNames) {
        SCOPED_TRACE(name);
        newGroup(name);
        newSet(name, "");
        newSet(name, "G\\");
        window->Form_Activate();
    }
    newSet("", "Default");

    // Every node: preview, install, restore, remake the Originals from it.
    // A set installs what its previews show; the root and a group install nothing.
    for (const std::string& key : keys()) {
        SCOPED_TRACE(key);
        click(key);
        installAll();
        const auto shown = previewed();
        const auto before = installedBytes();
        window->cmdSetCur_Click();
        const bool set = key != "First" && kind(key) != NodePicture::Group;
        EXPECT_EQ(installedBytes(), set ? shown : before);
        installAll();
        window->cmdRestore_Click();
        EXPECT_EQ(installedBytes(), originalsBytes());
        yes();
        window->mnuLogoOriginal_Click();
        for (int slot = 0; slot < 3; ++slot) {
            if (shown[slot] != "missing") {
                EXPECT_EQ(originalsBytes()[slot], shown[slot]) << slot;
            }
        }
        window->Form_Activate();
    }
    // Each run installs a screen of the library in place of the one there.
    installAll();
    for (int run = 0; run < 10; ++run) {
        EXPECT_EQ(runProgram(drive, VISTREL_RANDOMIZER, drive.library()).status, 0);
        bool fromTheLibrary = false;
        for (const auto& entry : stdfs::recursive_directory_iterator(drive.library()))
            fromTheLibrary = fromTheLibrary || (entry.path().filename() == "logo.sys" &&
                                                TestDrive::read(entry.path()) == TestDrive::read(installed(0)));
        EXPECT_TRUE(fromTheLibrary) << run;
    }

    // Sets into a group; groups taken apart; sets into a group again; then
    // everything deleted that can be.
    for (const std::string& key : keys()) moveInto(key, 0);
    for (const std::string& key : keys()) remove(key, false);
    newGroup("Again");
    newGroup("Once more");
    for (const std::string& key : keys()) moveInto(key, 1);
    for (const std::string& key : keys()) remove(key, true);
    // Only the Originals stay, which Delete Set keeps, and folders that still
    // hold what could not go, each named in a message.
    for (const std::string& key : keys()) {
        if (key == "First" || key == "Originals\\") continue;
        const std::string folder = values->LibraryRoot + key.substr(0, key.size() - 1);
        EXPECT_TRUE(std::any_of(dialogs->messages.begin(), dialogs->messages.end(), [&](const MessageRequest& m) {
            return m.text.toStdString().find(folder) != std::string::npos;
        })) << key << " stayed, and no message named it";
    }

    EXPECT_EQ(changes(before, outsideState()), std::vector<std::string>{});
    EXPECT_EQ(drive.fs().currentDirectory(), "C:\\Vistrel");
}

TEST_F(PathSafety, LinksOutOfTheLibraryAreReadButNeverWrittenThrough) {
    sentinel(drive.drive() / "Sentinel");
    sentinel(drive.root() / "outside");
    makeOriginals({0, 1});
    makeSet("Plain", {0, 1, 2});
    // A set, a group, a set in a group and an Originals screen that are links to things elsewhere.
    stdfs::create_directory_symlink("../Sentinel/Set", drive.lib("Link"));
    stdfs::create_directory_symlink(drive.root() / "outside" / "G", drive.lib("LinkedGroup"));
    drive.group("G");
    stdfs::create_directory_symlink(drive.root() / "outside" / "Set", drive.lib("G/Out"));
    stdfs::create_symlink(drive.root() / "outside" / "logos.sys", drive.lib("Originals/logos.sys"));
    installAll();
    const auto before = outsideState();
    start();

    // Shown and installed from, as any set. Its hidden logow.sys is not made
    // plain through the link, so Set as Current takes the Originals' instead,
    // and the preview shows that.
    click("Link\\");
    EXPECT_EQ(previews(), (std::vector<int>{-1, 301, -1}));
    window->cmdSetCur_Click();
    EXPECT_EQ(TestDrive::read(installed(0)), TestDrive::read(drive.root() / "outside" / "Set" / "logo.sys"));
    EXPECT_EQ(installedOnDisk()[1], 301);

    // Every command that writes, on every node.
    for (const std::string& key : keys()) {
        SCOPED_TRACE(key);
        click(key);
        window->cmdSetCur_Click();
        yes();
        window->mnuLogoOriginal_Click();
        newSet("Fresh", key);
    }
    for (const std::string& key : keys()) moveInto(key, 0);
    for (const std::string& key : keys()) moveInto(key, 1);
    for (const std::string& key : keys()) remove(key, false);
    for (const std::string& key : keys()) remove(key, true);
    EXPECT_EQ(changes(before, outsideState()), std::vector<std::string>{});

    // The user was told of each link that was left alone.
    std::set<std::string> named;
    for (const MessageRequest& m : dialogs->messages)
        for (const char* link : {"C:\\Vistrel\\Link is a link", "C:\\Vistrel\\LinkedGroup is a link",
                                 "C:\\Vistrel\\G\\Out is a link", "C:\\Vistrel\\Originals\\logos.sys is a link"})
            if (m.text.toStdString().find(link) != std::string::npos) named.insert(link);
    EXPECT_EQ(named.size(), 4u);
    EXPECT_TRUE(stdfs::is_symlink(drive.lib("Link")));
    EXPECT_TRUE(stdfs::is_symlink(drive.lib("G/Out")));
}

}  // namespace
