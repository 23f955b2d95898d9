// The boot played: the viewer opened from a preview plays the row's set as
// Windows shows it, each screen from where Set as Current takes it; and
// logo --play, which vistrel play starts, plays the files it is given in a
// window of its own.

#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <sstream>

#include "dialogs/frmViewLogo.h"
#include "mainwindow/PlayScreens.h"
#include "platform/process/Process.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Each screen a play shows, in turn, by the seed of the generated screen it
// is (0 for none of seeds), the events going on until the play has shown the
// shut-off screen a while or no screen comes for a second.
std::vector<int> playedSeeds(frmViewLogo& viewer, const std::vector<int>& seeds) {
    viewer.playTimes = {150, 150};
    viewer.mnuPlaySet_Click();
    std::vector<int> shown;
    int slot = -2;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        if (viewer.playedSlot() != slot) {
            slot = viewer.playedSlot();
            if (slot < 0) break;
            int seed = 0;
            for (int s : seeds)
                if (showsScreen(viewer.frame(), TestDrive::screenBytes(unsigned(s)))) seed = s;
            shown.push_back(seed);
            clock.restart();
            if (slot == 2) break;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return shown;
}

class Play : public MainWindowTest {
public:
    // What the viewer opened by a double-click on a preview plays.
    std::vector<int> played(ImageBox* preview, const std::function<void()>& doubleClick) {
        std::vector<int> seeds;
        EXPECT_TRUE(preview->showsPicture());
        const bool opened = whileModal(doubleClick, [&](QWidget& w) {
            auto* viewer = qobject_cast<frmViewLogo*>(&w);
            ASSERT_NE(viewer, nullptr);
            seeds = playedSeeds(*viewer, {100, 101, 102, 200, 201, 202, 300, 301, 302, 400, 401, 402});
        });
        EXPECT_TRUE(opened);
        return seeds;
    }
};

TEST_F(Play, TheUpperRowPlaysTheSetWithTheScreensSetAsCurrentWouldTake) {
    struct Case {
        const char* name;
        std::function<void(Play&)> library;
        std::string set;
        std::vector<int> seeds;
    };
    const std::vector<Case> cases = {
        {"a whole set", [](Play& t) { t.makeSet("Sun", {0, 1, 2}); }, "Sun\\", {100, 101, 102}},
        {"what it lacks from Default, else from the Originals",
         [](Play& t) {
             t.makeSet("Sun", {0});
             t.makeDefault({1});
         },
         "Sun\\", {100, 201, 302}},
        {"a set in a group, with no Default",
         [](Play& t) {
             t.drive.group("G");
             t.makeSet("G/Moon", {2});
         },
         "G\\Moon\\", {300, 301, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(drive.library());
        drive.folder(drive.library());
        std::filesystem::current_path(drive.library());
        makeOriginals();
        c.library(*this);
        start();
        click(c.set);
        const int shown = c.set == "G\\Moon\\" ? 2 : 0;
        EXPECT_EQ(played(window->imgNewLogos[shown], [&] { window->imgNewLogos_DblClick(shown); }), c.seeds);
    }
}

TEST_F(Play, TheLowerRowPlaysTheInstalledScreens) {
    makeOriginals();
    installAll();
    std::filesystem::remove(installed(1));
    start();
    EXPECT_EQ(played(window->imgCurLogos[2], [&] { window->imgCurLogos_DblClick(2); }), (std::vector<int>{400, 402}));
}

TEST_F(Play, LogoPlaysTheFilesItIsGivenAndEndsWithTheWindow) {
    drive.screen(drive.root() / "a" / "logo.sys", 100);
    drive.screen(drive.root() / "a" / "logos.sys", 102);
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    std::ostringstream err;
    const auto play = playScreens({(drive.root() / "a" / "logo.sys").string(), (drive.root() / "a" / "gone.sys").string(),
                                   (drive.root() / "a" / "logos.sys").string()},
                                  err);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(err.str(), "logo: " + (drive.root() / "a" / "gone.sys").string() + ": No such file or directory\n");
    frmViewLogo& viewer = *play->viewer;
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), "Vistrel 3.0");
    EXPECT_TRUE(viewer.playingSet());
    EXPECT_EQ(viewer.size(), QSize(640, 480));
    EXPECT_EQ(viewer.playedSlot(), 0);
    EXPECT_TRUE(showsScreen(viewer.frame(), TestDrive::screenBytes(100)));
    // A window of its own: the user's clipboard is left as it was.
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's own text");

    // Escape ends the play, and the window with it.
    int finished = 0;
    QObject::connect(&viewer, &QDialog::finished, [&] { ++finished; });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &escape);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(viewer.isVisible());

    std::ostringstream none;
    EXPECT_EQ(playScreens({"", (drive.root() / "a" / "gone.sys").string(), ""}, none), nullptr);
    EXPECT_EQ(none.str(), "logo: " + (drive.root() / "a" / "gone.sys").string() +
                              ": No such file or directory\nlogo: there is no screen to play\n");
}

TEST_F(Play, LogoPlaysUntilItIsStopped) {
    drive.screen(drive.root() / "logo.sys", 100);
    process::Launch launch;
    launch.argv = {VISTREL_LOGO, "--play", "--logo", (drive.root() / "logo.sys").string()};
    launch.environment = std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "HOME=" + drive.root().string(),
                                                  "XDG_CONFIG_HOME=" + (drive.root() / "config").string(),
                                                  "XDG_RUNTIME_DIR=" + drive.runtimeHome().string()};
    std::filesystem::create_directories(drive.runtimeHome());
    std::filesystem::permissions(drive.runtimeHome(), std::filesystem::perms::owner_all);
    launch.timeLimit = std::chrono::milliseconds(1500);
    const process::Run run = process::run(launch);
    EXPECT_EQ(run.end, process::Run::End::TimedOut) << run.ending() << "\n" << run.err;
    // It opened no library and wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(drive.lib("Originals")));
    EXPECT_FALSE(std::filesystem::exists(drive.root() / "config"));
}

}  // namespace
