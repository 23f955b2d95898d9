// The user's own screens are never lost. Each case sets Vistrel up and uses it
// as a user would, through the programs themselves, on a drive C: that is a
// folder and on one that is a disk image, then asserts that the screens the
// drive held before Vistrel (hidden and system ones among them) are still
// there, byte for byte, in the Originals or on the drive.

#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "tests/fixtures/Command.h"
#include "tests/fixtures/Programs.h"
#include "tests/fixtures/TestDrive.h"
#include "tests/platform/FatImage.h"

namespace vistrel::testing {
namespace {

using fs::fstest::FatImage;

// Runs a table of user scenarios, once on a folder drive and once on an image drive, and checks
// after each where the drive's first screens ended up. Disk fills a drive with screens generated
// from a seed, so what a slot first held can be made again at any time for comparison. The fixture
// keeps the text of drives.ini in a string and hands it to each program run through vistrel() or
// randomizer(), so a scenario changes drives by changing that string. The loop at the end clears
// the library's Originals and the history and makes the disk anew before each scenario, then calls
// it.
enum class Kind { Folder, Image };

// The index into both arrays is the slot used throughout: kOnDrive gives the place on the drive,
// kNames the file name in a set or in the Originals.
const char* const kOnDrive[] = {"/LOGO.SYS", "/WINDOWS/LOGOW.SYS", "/WINDOWS/LOGOS.SYS"};
const char* const kNames[] = {"logo.sys", "logow.sys", "logos.sys"};

// One Windows 95 drive: a folder or a disk image, with its own screens.
class Disk {
public:
    // The three screens take the seeds seed, seed + 1 and seed + 2, so seed 400 gives 400, 401 and
    // 402. Disks used together need seeds at least three apart. The size in megabytes matters to
    // an image only.
    Disk(TestDrive& drive, Kind kind, const std::string& name, unsigned seed, int megabytes = 16)
        : drive_(drive), seed_(seed) {
        if (kind == Kind::Image) {
            image_ = std::make_unique<FatImage>(drive.root() / (name + ".img"), FatImage::Layout::Partitioned, megabytes);
            mount_ = image_->mount();
        } else {
            folder_ = drive.root() / name;
            // The same name is used again for each scenario, so files an earlier one added, such
            // as those in WIN98, must go first.
            std::filesystem::remove_all(folder_);
            mount_ = folder_.string();
        }
        put("/MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\n", "+h +s +r");
        // The start-up screen hidden and system, the others plain.
        put(kOnDrive[0], TestDrive::screenBytes(seed), "+h +s");
        put(kOnDrive[1], TestDrive::screenBytes(seed + 1));
        put(kOnDrive[2], TestDrive::screenBytes(seed + 2));
    }

    // Attributes are given in the form "+h +s +r". On a folder drive +h and +s go through
    // TestDrive::hide, and +r takes the write permission bits away.
    void put(const std::string& path, const std::string& bytes, const std::string& attrib = "") {
        if (image_) return image_->put(path, bytes, attrib);
        // The leading slash is dropped because joining an absolute path to folder_ would discard
        // folder_ and name a file at the host's root.
        const std::filesystem::path file = folder_ / path.substr(1);
        std::error_code ec;  // a read-only file put there before is written over, as mtools would
        // The error code also absorbs the usual first write, when there is no file yet whose
        // permissions could be changed.
        std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
        drive_.file(file, bytes);
        if (attrib.find("+h") != std::string::npos || attrib.find("+s") != std::string::npos)
            drive_.hide(file, attrib.find("+s") != std::string::npos);
        // This comes after the bytes are written, as a file without write permission could not be
        // filled by an ordinary user.
        if (attrib.find("+r") != std::string::npos)
            std::filesystem::permissions(file, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
    }
    std::string read(int slot) const {
        if (image_) return image_->read(kOnDrive[slot]);
        return TestDrive::read(folder_ / std::string(kOnDrive[slot]).substr(1));
    }
    // The drive's own screen of slot, as it was before Vistrel.
    std::string own(int slot) const { return TestDrive::screenBytes(seed_ + unsigned(slot)); }
    // Every name on the disk, for temporaries left behind.
    std::string names() const {
        if (image_) return image_->names();
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) all += entry.path().string() + "\n";
        return all;
    }
    // The text drives.ini holds for C:. It can differ from given(), which is the path a user
    // types.
    const std::string& mount() const { return mount_; }
    // What vistrel drive C: is given: the folder, or the image file.
    std::string given() const { return image_ ? image_->file().string() : folder_.string(); }

private:
    TestDrive& drive_;
    unsigned seed_;
    // Null for a folder drive. The methods test it to choose between the image and folder_, which
    // stays empty for an image.
    std::unique_ptr<FatImage> image_;
    std::filesystem::path folder_;
    std::string mount_;
};

class OriginalsKept : public ::testing::TestWithParam<Kind> {
public:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the image variant does not fail
        // on a machine without these tools. The folder variant needs none of them.
        if (GetParam() == Kind::Image && !fs::fstest::imageToolsPresent())
            GTEST_SKIP() << "mkfs.fat, sfdisk and mtools are needed to make a disk image";
        a = std::make_unique<Disk>(drive, GetParam(), "disk-a", 400);
        // All three sets hold the same screens, seeds 100 to 102, which are apart from the seeds
        // of the disks. A screen from the library is thus never taken for one of the user's own.
        for (const char* set : {"Sun", "Moon", "Star"})
            for (int slot = 0; slot < 3; ++slot) drive.screen(drive.lib(std::string(set) + "/" + kNames[slot]), 100 + slot);
        useDisk(*a);
    }

    // drives.ini maps C: to the disk, as vistrel drive C: writes it.
    void useDisk(const Disk& disk, const std::string& windows = "C:\\WINDOWS") {
        // Only the string changes here; programs see the new drive from the next run on.
        drivesIni = "[Mounts]\nC:\\=" + disk.mount() + "\nZ:\\=/\n[Windows]\nDirectory=" + windows + "\n";
    }
    ProgramRun vistrel(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--library", drive.library().string()};
        all.insert(all.end(), args.begin(), args.end());
        return runProgram(drive, VISTREL_CLI, drive.library(), drivesIni, all);
    }
    ProgramRun randomizer() { return runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni); }
    // drives.ini as a program left it, for the programs after it.
    void keepDrivesIni() { drivesIni = TestDrive::read(drive.root() / "config" / "vistrel" / "drives.ini"); }

    // Every screen the disk had before Vistrel, in the Originals or on the disk.
    void expectKept(const Disk& disk, const std::string& label) {
        // Either place is enough, so this holds both before an install and after it. The two
        // checks below are stricter and name the one place that counts.
        for (int slot = 0; slot < 3; ++slot) {
            const bool inOriginals = TestDrive::read(drive.lib("Originals") / kNames[slot]) == disk.own(slot);
            EXPECT_TRUE(inOriginals || disk.read(slot) == disk.own(slot)) << label << ": " << kNames[slot] << " is lost";
        }
    }
    void expectOriginalsAre(const Disk& disk, const std::string& label) {
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(TestDrive::read(drive.lib("Originals") / kNames[slot]), disk.own(slot)) << label << ": " << kNames[slot];
    }
    void expectOnDisk(const Disk& disk, const std::string& label) {
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(disk.read(slot), disk.own(slot)) << label << ": " << kNames[slot];
    }

    // Declared before the disk, which holds a reference to it, so that it is destroyed after it.
    TestDrive drive;
    std::unique_ptr<Disk> a;
    std::string drivesIni;
};

// An ASSERT that fails inside a scenario's lambda returns from that lambda only. The loop still
// checks that the screens were kept and goes on to the next scenario.
TEST_P(OriginalsKept, EveryWayOfSettingUpAndUsingVistrelKeepsTheUsersScreens) {
    struct Case {
        const char* name;
        std::function<void(OriginalsKept&)> use;
        int megabytes = 16;     // of the disk
        bool ownScreens = true;  // the disk keeps screens of its own that are checked afterwards
    };
    const Case cases[] = {
        {"set up from the command line, then many log-ons",
         [](OriginalsKept& t) {
             // The mapping useDisk made is dropped, so the one used from here on is what the drive
             // command wrote, read back by keepDrivesIni.
             t.drivesIni = "";
             const ProgramRun chosen = t.vistrel({"drive", "C:", t.a->given()});
             ASSERT_EQ(chosen.status, 0) << chosen.err;
             t.keepDrivesIni();
             ASSERT_EQ(t.vistrel({"randomize", "on"}).status, 0);
             // From the second log-on the disk holds a screen of the library, not the user's.
             // Saving that over the Originals would lose seeds 400 to 402, which the check after
             // the loop would show.
             for (int logOn = 0; logOn < 25; ++logOn) ASSERT_EQ(t.randomizer().status, 0) << logOn;
             t.expectOriginalsAre(*t.a, "after 25 log-ons");
         }},
        {"four Randomizers at once on a new library",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"status"}).status, 0);  // drives.ini written once, before they start
             const std::filesystem::path root = t.drive.root();
             // The programs are started by runCommand with this environment, so that all four
             // share the drives.ini already written instead of each run being handed its own.
             const std::vector<std::string> environment{
                 "XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_DATA_HOME=" + (root / "data").string(),
                 "XDG_STATE_HOME=" + t.drive.stateHome().string(), "XDG_RUNTIME_DIR=" + t.drive.runtimeHome().string(),
                 "HOME=" + (root / "home").string()};
             std::vector<std::future<ProgramRun>> runs;
             // The async policy gives each run its own thread. Without it a run might be deferred
             // until get(), and the four would follow one another.
             for (int i = 0; i < 4; ++i)
                 runs.push_back(std::async(std::launch::async, [&] {
                     return runCommand({VISTREL_RANDOMIZER}, t.drive.library(), environment);
                 }));
             for (auto& run : runs) {
                 const ProgramRun done = run.get();
                 EXPECT_EQ(done.status, 0) << done.err;
             }
             // A run may find screens another has just installed; those must not end up in the
             // Originals.
             t.expectOriginalsAre(*t.a, "four at once");
         }},
        {"vistrel random on a new library",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"random"}).status, 0);
             t.expectOriginalsAre(*t.a, "random");
         }},
        {"a Randomizer on a library it cannot write",
         [](OriginalsKept& t) {
             std::filesystem::permissions(t.drive.library(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
             const ProgramRun run = t.randomizer();
             // Write permission comes back before any check or return, or later scenarios could
             // not use the library.
             std::filesystem::permissions(t.drive.library(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
             if (::geteuid() == 0) return;  // root writes any folder
             EXPECT_EQ(run.status, 1);
             t.expectOnDisk(*t.a, "read-only library");
         }},
        {"a history that cannot be written",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"install", "Sun"}).status, 0);
             std::filesystem::remove_all(t.drive.stateHome());
             // A plain file where the folder should be makes creating anything beneath it fail.
             t.drive.file(t.drive.stateHome(), "not a folder");
             const ProgramRun run = t.randomizer();
             EXPECT_EQ(run.status, 1);
             EXPECT_NE(run.err.find("nothing was installed"), std::string::npos) << run.err;
             std::filesystem::remove(t.drive.stateHome());
         }},
        {"a history whose record of the change begun cannot be written",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"install", "Sun"}).status, 0);
             // The history's own file cannot be replaced: a folder holds its temporary name.
             std::filesystem::path folder;
             for (const auto& entry : std::filesystem::recursive_directory_iterator(t.drive.stateHome()))
                 if (entry.path().filename() == "state.txt") folder = entry.path().parent_path();
             // With an empty path the blocking folder would be made in the current directory, and
             // the run would not be hindered at all.
             ASSERT_FALSE(folder.empty());
             t.drive.file(folder / "state.txt.writing" / "in the way", "");
             const std::string before = t.a->names();
             const ProgramRun run = t.randomizer();
             std::filesystem::remove_all(folder / "state.txt.writing");
             EXPECT_EQ(run.status, 1);
             EXPECT_NE(run.err.find("could not be recorded in Vistrel's history before it began"), std::string::npos)
                 << run.err;
             // The disk must still hold Sun, seeds 100 to 102, from the install that worked. The
             // user's own screens are in the Originals by then, which the loop checks.
             for (int slot = 0; slot < 3; ++slot)
                 EXPECT_EQ(t.a->read(slot), TestDrive::screenBytes(100 + unsigned(slot))) << "Sun, as installed";
             EXPECT_EQ(t.a->names(), before) << "no copy left behind";
         }},
        {"a screen put there by hand, then an undo, then a redo",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"install", "Sun"}).status, 0);
             // Seed 700 is neither Sun's 101 nor the user's 401, so the checks can tell which of
             // the three is on the disk after the undo and after the redo.
             t.a->put(kOnDrive[1], TestDrive::screenBytes(700));
             ProgramRun run = t.vistrel({"undo"});
             ASSERT_EQ(run.status, 0) << run.err;
             t.expectOnDisk(*t.a, "undone");
             run = t.vistrel({"redo"});
             ASSERT_EQ(run.status, 0) << run.err;
             EXPECT_EQ(t.a->read(1), TestDrive::screenBytes(700)) << "the screen made by hand came back";
         }},
        {"drive C: to another disk and back",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"install", "Sun"}).status, 0);
             // Seeds 600 to 602 tell this disk's screens from those of the first. The library has
             // one Originals folder, whose content must follow whichever disk C: is mapped to.
             Disk b(t.drive, GetParam(), "disk-b", 600);
             t.useDisk(b);
             ASSERT_EQ(t.vistrel({"install", "Moon"}).status, 0);
             t.expectKept(b, "on the other disk");
             t.useDisk(*t.a);
             ASSERT_EQ(t.vistrel({"install", "Star"}).status, 0);
             t.expectOriginalsAre(*t.a, "back on the first disk");
             ASSERT_EQ(t.vistrel({"restore"}).status, 0);
             t.expectOnDisk(*t.a, "restored");
             t.useDisk(b);
             ASSERT_EQ(t.randomizer().status, 0);
             t.expectOriginalsAre(b, "back on the other disk");
         }},
        {"another Windows folder on the same disk",
         [](OriginalsKept& t) {
             ASSERT_EQ(t.vistrel({"install", "Sun"}).status, 0);
             // Windows made anew in another folder, as MSDOS.SYS then says.
             t.a->put("/WIN98/LOGOW.SYS", TestDrive::screenBytes(801));
             t.a->put("/WIN98/LOGOS.SYS", TestDrive::screenBytes(802));
             // MSDOS.SYS and drives.ini have to name the same Windows folder, so both are changed
             // together, here and on the way back.
             t.a->put("/MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WIN98\r\nWinBootDir=C:\\WIN98\r\n", "+h +s +r");
             t.useDisk(*t.a, "C:\\WIN98");
             ASSERT_EQ(t.vistrel({"restore"}).status, 0);
             // The new folder's screens were never saved before, so the restore must have put them
             // in the Originals rather than write the first folder's 401 and 402 over them.
             EXPECT_EQ(TestDrive::read(t.drive.lib("Originals/logow.sys")), TestDrive::screenBytes(801));
             EXPECT_EQ(TestDrive::read(t.drive.lib("Originals/logos.sys")), TestDrive::screenBytes(802));
             // Back to the first: its own Originals come back, and are restored.
             t.a->put("/MSDOS.SYS", "[Paths]\r\nWinDir=C:\\WINDOWS\r\nWinBootDir=C:\\WINDOWS\r\n", "+h +s +r");
             t.useDisk(*t.a);
             ASSERT_EQ(t.vistrel({"restore"}).status, 0);
             t.expectOnDisk(*t.a, "the first Windows folder");
         }},
        {"a start-up screen whose size is past any screen",
         [](OriginalsKept& t) {
             // One byte past 64 MiB, 67,108,865 bytes, which is why this scenario asks for a disk
             // of 80 megabytes instead of 16.
             const std::string huge(std::size_t(64 << 20) + 1, 'x');
             t.a->put(kOnDrive[0], huge);
             // The second try must be refused like the first, so a refusal may leave nothing
             // behind that lets the next install through.
             for (int run = 0; run < 2; ++run) {
                 const ProgramRun refused = t.vistrel({"install", "Sun"});
                 EXPECT_EQ(refused.status, 1) << run;
                 EXPECT_NE(refused.err.find("larger than any screen or picture"), std::string::npos) << refused.err;
             }
             EXPECT_EQ(t.randomizer().status, 1);
             EXPECT_EQ(t.a->read(0).size(), huge.size()) << "never replaced";
             // The other two slots stay as they were too: one screen that cannot be kept stops the
             // whole install, not just its own slot. The final check is turned off because slot 0
             // no longer holds seed 400.
             EXPECT_EQ(t.a->read(1), t.a->own(1));
             EXPECT_EQ(t.a->read(2), t.a->own(2));
         },
         80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Originals, settings and history left by one scenario would decide what the next one
        // saves. The sets Sun, Moon and Star stay, as they are shared by all.
        std::filesystem::remove_all(drive.lib("Originals"));
        std::filesystem::remove(drive.lib("logo.ini"));
        std::filesystem::remove_all(drive.stateHome());
        a = std::make_unique<Disk>(drive, GetParam(), "disk-a", 400, c.megabytes);
        // Needed after each new disk, since a scenario may have left drives.ini naming another
        // disk or Windows folder.
        useDisk(*a);
        c.use(*this);
        if (c.ownScreens) expectKept(*a, c.name);
    }
}

// The last argument names the two variants Folder and Image in the test's output, in place of
// their index.
INSTANTIATE_TEST_SUITE_P(Drives, OriginalsKept, ::testing::Values(Kind::Folder, Kind::Image),
                         [](const auto& info) { return info.param == Kind::Folder ? "Folder" : "Image"; });

}  // namespace
}  // namespace vistrel::testing
