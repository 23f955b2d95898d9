/*
 * Exercises the picture viewer frmViewLogo through real events and its menu handlers, and checks
 * the results on screen, on the clipboard and in the recorded messages. Most tests open the viewer
 * with showFullSize inside whileModal, whose second function receives the open window and does the
 * checking there; a few build the viewer directly. Pictures are made in memory or written to the
 * fixture's drive, with red and blue halves or single colours so that one pixel tells which screen
 * is shown and at what scale. Messages gather in the fixture's dialogs and are read back with
 * shown(), usually after the viewer has closed. The animation and set plays run on live events, so
 * those tests keep processing events until a state appears or a time limit passes.
 */
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <memory>

#include "assets/art/SampleScreen.h"
#include "dialogs/frmNewSet.h"
#include "dialogs/frmViewLogo.h"
#include "imaging/PaletteAnimation.h"
#include "tests/fixtures/ScreenBytes.h"
#include "tests/fixtures/DialogFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Counts how often the viewer's caller is activated again: the tests expect one activation for a
// viewer that opened and none when nothing opened.
struct Owner : Activatable {
    int activations = 0;
    void Form_Activate() override { ++activations; }
};

// QImage calls two images of different formats unequal even when they look the same, so both sides
// of a comparison go through here first.
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// fromData decodes into the image's own pixels, so the local byte string may go when the function
// returns.
QImage screenPicture(unsigned seed, int width, int height) {
    const std::string bytes = art::sampleScreenBmp(seed, width, height);
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

// sendEvent delivers the event at once, so the widget's handler has run by the time this returns.
// The point (5, 5) must lie inside the widget.
void doubleClick(QWidget& widget) {
    const QPointF at(5, 5);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class Viewer : public DialogTest {};

TEST_F(Viewer, ShowsTheScreenUnscaledInAFixedCentredWindow) {
    struct Case {
        int width, height;
    };
    // One picture that fits the 320 x 400 window exactly, one smaller and one larger; the window
    // must keep the same size for all three.
    for (const Case c : {Case{320, 400}, Case{100, 50}, Case{640, 480}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const QImage picture = screenPicture(7, c.width, c.height);
        // Put there so that an empty clipboard later shows that opening the viewer cleared it, not
        // that it was empty all along.
        QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        Owner owner;
        QWidget parent;
        parent.show();
        const bool opened = whileModal([&] { showFullSize(ViewedScreen{picture}, dialogs, owner, &parent); }, [&](QWidget& w) {
            auto* viewer = qobject_cast<frmViewLogo*>(&w);
            // A failed ASSERT leaves only this lambda, not the test, but the test is still marked
            // as failed.
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->windowTitle(), "Vistrel 3.0");
            EXPECT_EQ(viewer->size(), QSize(320, 400));
            // Equal minimum and maximum sizes are what keep the user from resizing the window.
            EXPECT_EQ(viewer->minimumSize(), viewer->maximumSize());
            const Qt::WindowFlags flags = viewer->windowFlags();
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
            // The masked value is zero only if neither button hint is set.
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(viewer->findChildren<QWidget*>().isEmpty());  // no controls
            // While the viewer is open the clipboard is empty.
            EXPECT_TRUE(clipboardEmpty());

            const QImage shown = rgb(viewer->grab().toImage());
            // The part of the picture that can be seen: 100 x 50 for the small one, but 320 x 400
            // for the 640 x 480 one, which is cut off at the right and bottom and not scaled down.
            const int w0 = std::min(c.width, 320), h0 = std::min(c.height, 400);
            EXPECT_EQ(shown.copy(0, 0, w0, h0), rgb(picture).copy(0, 0, w0, h0));
            // With the 100 x 50 picture this reads pixel (101, 51), just past its lower right
            // corner, where the window's own background must show.
            if (c.width < 320) {
                EXPECT_EQ(shown.pixelColor(c.width + 1, c.height + 1), backgroundColour(viewer));
            }
            if (QScreen* screen = viewer->screen()) {
                // Measured on the frame, title bar included. Integer centres of odd and even sizes
                // can differ by one, hence the tolerance.
                const QPoint off = viewer->frameGeometry().center() - screen->availableGeometry().center();
                EXPECT_LE(off.manhattanLength(), 1);
            }
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(owner.activations, 1);
        // Closing the viewer does not bring the user's text back.
        EXPECT_TRUE(clipboardEmpty());
    }
}

TEST_F(Viewer, ADoubleClickClosesIt) {
    Owner owner;
    QWidget parent;
    // Starts as true so that the test fails if the viewer never opens and the check never runs.
    bool stillOpen = true;
    const bool opened = whileModal([&] { showFullSize(ViewedScreen{screenPicture(3, 320, 400)}, dialogs, owner, &parent); },
                                   [&](QWidget& viewer) {
                                       doubleClick(viewer);
                                       // Read straight after the event, so the double-click itself
                                       // has to close the window, not some later event.
                                       stillOpen = viewer.isVisible();
                                   });
    EXPECT_TRUE(opened);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(owner.activations, 1);
}

TEST_F(Viewer, NoPictureOpensNothingAndLeavesTheClipboard) {
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    Owner owner;
    QWidget parent;
    // A ViewedScreen without a picture must be turned away before any side effect: no window, no
    // activation, and the clipboard untouched.
    EXPECT_FALSE(whileModal([&] { showFullSize(ViewedScreen{}, dialogs, owner, &parent); }, [](QWidget&) {}));
    EXPECT_EQ(owner.activations, 0);
    EXPECT_EQ(clipboardText(), "the user's own text");
}

TEST_F(Viewer, ADoubleClickOnANewSetPreviewShowsTheChosenFileAsItIsNow) {
    struct Case {
        const char* name;
        std::function<void(Viewer&)> afterChoosing;  // null: nothing chosen
        int seedShown;                               // 0: no viewer
        // What shown() must return for the case, in order; empty when no message may appear.
        std::vector<std::string> messages;
    };
    // The same file as C:\pics\wait.sys in the dialog, so afterChoosing can change it behind the
    // preview's back.
    const std::filesystem::path chosen = drive.drive() / "pics" / "wait.sys";
    const std::vector<Case> cases = {
        {"empty preview", {}, 0, {}},
        {"the file is read again", [&](Viewer& t) { t.drive.screen(chosen, 777); }, 777, {}},
        {"the file has gone", [&](Viewer&) { std::filesystem::remove(chosen); }, 0,
         {"Vistrel|The picture C:\\pics\\wait.sys could not be loaded.\n\n"
          "read C:\\pics\\wait.sys: No such file or directory"}},
        {"the file is no picture any more", [&](Viewer& t) { t.drive.file(chosen, "text"); }, 0,
         {"Vistrel|The picture C:\\pics\\wait.sys could not be loaded.\n\n"
          "load picture C:\\pics\\wait.sys: the file is not a picture this program can read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the messages and answers of the case before, so that shown() holds this case's
        // alone. It comes before the dialog is built and used.
        dialogs = ScriptedDialogs();
        frmNewSet dialog(values, drive.fs(), dialogs);
        dialog.show();
        if (c.afterChoosing) {
            // The answer has to be waiting before the click, which asks for a file.
            dialogs.answerFile(QString::fromStdString(picture("wait.sys", 501)));
            dialog.cmdSelectLogos_Click(1);
            // Runs once the preview is filled and before the double-click. A viewer that reused
            // the preview would show seed 501; one that reads the file again shows 777.
            c.afterChoosing(*this);
        }
        QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        // Stays 0 if no viewer opens. A viewer with the wrong picture gives -1, so a stale 501 in
        // the 777 case fails instead of passing as "some picture".
        int seedShown = 0;
        whileModal([&] { doubleClick(*dialog.imgNewLogos[1]); }, [&](QWidget& w) {
            auto* viewer = qobject_cast<frmViewLogo*>(&w);
            ASSERT_NE(viewer, nullptr);
            seedShown = showsScreen(viewer->picture(), TestDrive::screenBytes(c.seedShown)) ? c.seedShown : -1;
        });
        EXPECT_EQ(seedShown, c.seedShown);
        EXPECT_EQ(shown(), c.messages);
        EXPECT_TRUE(dialog.isVisible());
        // The clipboard is cleared only when a viewer really opens; a failed load must leave the
        // user's text alone.
        if (c.seedShown) {
            EXPECT_TRUE(clipboardEmpty());
        } else {
            EXPECT_EQ(clipboardText(), "the user's own text");
        }
    }
}

// A screen of two halves, red and blue, with its palette animation starting at
// firstCycling; on C:\pics\<name>, read as the viewer gets it.
ViewedScreen halves(Viewer& t, const std::string& name, int firstCycling) {
    art::Palette palette{};
    // Gives each entry its own colour, entry 236 being {236, 0, 19} for instance, so that turning
    // the band by even one step changes its pixels. Entries 1 and 2 are then replaced by the pure
    // red and blue of the halves.
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = {std::uint8_t(i), 0, std::uint8_t(255 - i)};
    palette[1] = {255, 0, 0};
    palette[2] = {0, 0, 255};
    std::vector<std::uint8_t> pixels(320 * 400);
    // Rows 0 to 379 hold entry 1 left of x = 160 and entry 2 from there on. Rows 380 to 399 repeat
    // entries 236 to 255 every 20 pixels: x = 0 and x = 20 both hold 236. The halves use no
    // cycling entry, so an animation must leave them as they are.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) pixels[std::size_t(y * 320 + x)] = y >= 380 ? std::uint8_t(236 + x % 20) : x < 160 ? 1 : 2;
    // The band is drawn whatever firstCycling is; that value goes into the file and decides
    // whether the screen counts as animated.
    t.drive.file(t.drive.drive() / "pics" / name, art::writeBmp8(320, 400, palette, pixels, firstCycling));
    return loadScreenOrReport(t.drive.fs(), t.dialogs, "C:\\pics\\" + name);
}

QStringList menuItems(frmViewLogo& viewer) {
    QStringList items;
    // A new menu is made on each call, so the check marks tell the viewer's state at that moment.
    // A star marks a checked item and "-" a separator.
    const auto menu = viewer.makeContextMenu();
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isChecked() ? "*" : ""));
    return items;
}

TEST_F(Viewer, ARightClickOffersTheScreenAsWindowsShowsIt) {
    QWidget parent;
    parent.show();
    bool popped = false;
    const bool opened = whileModal([&] { showFullSize(halves(*this, "plain.sys", 0), dialogs, &parent); },
                                   [&](QWidget& w) {
        auto& viewer = *qobject_cast<frmViewLogo*>(&w);
        EXPECT_EQ(menuItems(viewer), QStringList({"Show as Windows Shows It", "Actual Size*", "-",
                                                  "About This Screen"}));
        // A right-click pops the menu up.
        QTimer::singleShot(0, [&] {
            // Queued before the right-click is sent, because a menu that runs its own event loop
            // would keep sendEvent from returning. Closing the popup here lets the test go on.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popped = qobject_cast<QMenu*>(popup) != nullptr;
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewer.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&viewer, &event);

        // Taken before the size changes: the window must grow around its centre, not from its
        // upper left corner.
        const QPoint centre = viewer.geometry().center();
        viewer.mnuWindowsView_Click();
        EXPECT_EQ(viewer.size(), QSize(640, 480));
        EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize());
        EXPECT_LE((viewer.geometry().center() - centre).manhattanLength(), 1);
        EXPECT_EQ(menuItems(viewer), QStringList({"Show as Windows Shows It*", "Actual Size", "-",
                                                  "About This Screen"}));
        // Each screen pixel is two pixels wide and 1.2 tall: the halves meet in the middle.
        EXPECT_EQ(shownAt(viewer, {300, 200}), QColor(255, 0, 0));
        // x = 340 is screen column 170, in the blue half, while 300 is column 150, in the red one.
        EXPECT_EQ(shownAt(viewer, {340, 200}), QColor(0, 0, 255));
        // (600, 440) is screen column 300, row 366, still above the band, which starts at 380 x
        // 1.2 = 456.
        EXPECT_EQ(shownAt(viewer, {600, 440}), QColor(0, 0, 255));

        viewer.mnuActualSize_Click();
        EXPECT_EQ(viewer.size(), QSize(320, 400));
        EXPECT_EQ(shownAt(viewer, {150, 200}), QColor(255, 0, 0));
        EXPECT_EQ(shownAt(viewer, {170, 200}), QColor(0, 0, 255));

        viewer.mnuAboutScreen_Click();
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(popped);
    EXPECT_EQ(shown(), std::vector<std::string>{"About This Screen|C:\\pics\\plain.sys\n\n"
                                                "Windows can show it; not animated."});
    EXPECT_EQ(dialogs.messages.at(0).icon, MessageIcon::Information);
}

TEST_F(Viewer, PlaysThePaletteAnimationOfAnAnimatedScreenUntilItCloses) {
    QWidget parent;
    const ViewedScreen screen = halves(*this, "logo.sys", 236);
    // Only tells that the check ran. It is compared with null after the viewer has closed and must
    // not be used to reach it.
    frmViewLogo* seen = nullptr;
    whileModal([&] { showFullSize(screen, dialogs, &parent); }, [&](QWidget& w) {
        auto& viewer = *qobject_cast<frmViewLogo*>(&w);
        seen = &viewer;
        EXPECT_EQ(menuItems(viewer), QStringList({"Play Animation", "-", "Show as Windows Shows It", "Actual Size*",
                                                  "-", "About This Screen"}));
        // Taken before the play starts, as the picture to which stopping must return.
        const QImage still = viewer.frame().convertToFormat(QImage::Format_RGB32);
        viewer.mnuPlayAnimation_Click();
        EXPECT_TRUE(viewer.playing());
        EXPECT_EQ(menuItems(viewer).front(), "Play Animation*");
        // Some steps on, the band shows the palette turned by that many steps; the picture above stays.
        QElapsedTimer clock;
        clock.start();
        // Runs events until the first visible step, for at most five seconds, so a play that never
        // moves fails the checks below instead of hanging.
        while (viewer.frame().convertToFormat(QImage::Format_RGB32) == still && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Kept as one copy, so that the colour table and the pixels checked below belong to the
        // same step.
        const QImage moved = viewer.frame();
        int steps = 0;
        // The timer may have made more than one step, so each possible turn is tried. The 20
        // entries come round after 20 steps: 0 would mean an unturned palette, and 20 that no turn
        // matched.
        while (steps < 20 && moved.colorTable() != imaging::cycledPalette(screen.picture.colorTable(), 236, steps))
            ++steps;
        EXPECT_GT(steps, 0);
        EXPECT_LT(steps, 20);
        EXPECT_EQ(moved.convertToFormat(QImage::Format_RGB32).copy(0, 0, 320, 380), still.copy(0, 0, 320, 380));
        EXPECT_EQ(shownAt(viewer, {0, 390}), QColor(moved.pixel(0, 390)));

        // Asked while the animation runs: the message must describe the screen and not depend on
        // the palette being turned.
        viewer.mnuAboutScreen_Click();
        // A second click stops it and shows the screen as its file holds it.
        viewer.mnuPlayAnimation_Click();
        EXPECT_FALSE(viewer.playing());
        EXPECT_EQ(viewer.frame().convertToFormat(QImage::Format_RGB32), still);
        // Started once more so that the viewer closes in the middle of a play.
        viewer.mnuPlayAnimation_Click();
    });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"About This Screen|C:\\pics\\logo.sys\n\n"
                                                "Windows can show it; animated, 20 palette entries cycle (236 to 255)."});
}

TEST_F(Viewer, TheAnimationStopsWhenTheWindowCloses) {
    const ViewedScreen screen = halves(*this, "logo.sys", 236);
    // Built on the stack and shown without a modal loop, so its state can still be asked after
    // close().
    frmViewLogo viewer(screen, dialogs);
    viewer.show();
    viewer.mnuPlayAnimation_Click();
    EXPECT_TRUE(viewer.playing());
    viewer.close();
    EXPECT_FALSE(viewer.playing());
}

// A screen of one colour, entry 1, with an animated band of entries 236 to
// 255 in its last 20 rows when firstCycling is 236: as a play reads it.
PlayedScreen solidScreen(int slot, art::Rgb colour, int firstCycling = 0) {
    art::Palette palette{};
    // Gives the band distinct colours, from {236, 19, 0} to {255, 0, 0}, so that a turn can be
    // seen.
    for (int i = 236; i < 256; ++i) palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), 0};
    palette[1] = colour;
    // Entry 1 everywhere first; the loops below then overwrite the last 20 rows with the band.
    std::vector<std::uint8_t> pixels(320 * 400, 1);
    for (int y = 380; y < 400; ++y)
        for (int x = 0; x < 320; ++x) pixels[std::size_t(y * 320 + x)] = std::uint8_t(236 + x % 20);
    return *playedScreen(slot, art::writeBmp8(320, 400, palette, pixels, firstCycling));
}

// Waits, the events going on, until done() or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition that comes true in the last round of events
    // still counts. A done() that is always false makes this a plain wait with events running.
    return done();
}

// Sends the key straight to the widget, so the test does not depend on which window has the focus.
void press(QWidget& widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

TEST_F(Viewer, PlaysTheSetFromStartUpToSwitchOffAsWindowsShowsItUntilEscape) {
    const QColor red(255, 0, 0), green(0, 160, 0), grey(90, 90, 90);
    const std::vector<PlayedScreen> set = {solidScreen(0, {255, 0, 0}, 236), solidScreen(1, {0, 160, 0}),
                                           solidScreen(2, {90, 90, 90})};
    // Counts the calls of toPlay, to show that opening the viewer and its menu does not read the
    // set yet.
    int reads = 0;
    const SetToPlay toPlay = [&] {
        ++reads;
        return set;
    };
    Owner owner;
    QWidget parent;
    parent.show();
    whileModal([&] { showFullSize(halves(*this, "plain.sys", 0), dialogs, owner, &parent, toPlay); }, [&](QWidget& w) {
        auto& viewer = *qobject_cast<frmViewLogo*>(&w);
        EXPECT_EQ(menuItems(viewer), QStringList({"Play Start-up and Shut-down", "-", "Show as Windows Shows It",
                                                  "Actual Size*", "-", "About This Screen"}));
        EXPECT_EQ(reads, 0) << "the set is read when its play begins";
        // Set before the play begins, and short enough for the waits below to see the changes of
        // screen.
        viewer.playTimes = {600, 300};
        viewer.mnuPlaySet_Click();
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(viewer.playingSet());
        // While a set plays, the menu holds nothing but the checked item that stops it.
        EXPECT_EQ(menuItems(viewer), QStringList({"Play Start-up and Shut-down*"}));
        // Windows' 4:3 display, each screen stretched over all of it.
        EXPECT_EQ(viewer.size(), QSize(640, 480));
        EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize());
        EXPECT_EQ(viewer.playedSlot(), 0);
        EXPECT_EQ(shownAt(viewer, {320, 200}), red);
        // Near the upper right corner, far outside an unscaled 320-pixel picture, so red here
        // means the screen is stretched.
        EXPECT_EQ(shownAt(viewer, {630, 20}), red);
        // The start-up screen's band turns as it does while Windows starts.
        const QImage band = viewer.frame().copy(0, 380, 320, 20).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(waitFor([&] {
            // The slot is checked too, because the change to the next screen would also alter
            // these rows and could pass for a turning band.
            return viewer.playedSlot() == 0 &&
                   viewer.frame().copy(0, 380, 320, 20).convertToFormat(QImage::Format_RGB32) != band;
        }));
        EXPECT_TRUE(waitFor([&] { return viewer.playedSlot() == 1; }));
        EXPECT_EQ(shownAt(viewer, {320, 200}), green);
        EXPECT_TRUE(waitFor([&] { return viewer.playedSlot() == 2; }));
        EXPECT_EQ(shownAt(viewer, {320, 200}), grey);
        // The shut-off screen stays, as Windows leaves it.
        waitFor([] { return false; }, 700);
        // The wait before this gives the play time for a further step; the last screen must
        // neither give way to the first nor end the play.
        EXPECT_EQ(viewer.playedSlot(), 2);
        EXPECT_EQ(shownAt(viewer, {320, 200}), grey);

        // Escape stops the play; the viewer shows its own screen as before, and stays open.
        press(viewer, Qt::Key_Escape);
        EXPECT_FALSE(viewer.playingSet());
        // -1 stands for no screen being played.
        EXPECT_EQ(viewer.playedSlot(), -1);
        EXPECT_TRUE(viewer.isVisible());
        // The play was started at actual size, so that size comes back, with the halves meeting at
        // x = 160 again.
        EXPECT_EQ(viewer.size(), QSize(320, 400));
        EXPECT_EQ(shownAt(viewer, {150, 200}), QColor(255, 0, 0));
        EXPECT_EQ(shownAt(viewer, {170, 200}), QColor(0, 0, 255));

        // From Windows' own size it comes back to that size.
        viewer.mnuWindowsView_Click();
        viewer.mnuPlaySet_Click();
        // A second play begins with the first screen again, not where Escape left off.
        EXPECT_EQ(viewer.playedSlot(), 0);
        // Choosing the item again stops the play just as Escape does.
        viewer.mnuPlaySet_Click();
        EXPECT_FALSE(viewer.playingSet());
        EXPECT_EQ(viewer.size(), QSize(640, 480));
        EXPECT_TRUE(viewer.windowsView());
        EXPECT_EQ(shownAt(viewer, {300, 200}), QColor(255, 0, 0));
    });
    // Starting and stopping plays does not activate the owner; one viewer opened and closed counts
    // once.
    EXPECT_EQ(owner.activations, 1);
}

TEST_F(Viewer, APlayLeavesOutTheScreensTheSetHasNone) {
    QWidget parent;
    const std::vector<std::vector<PlayedScreen>> sets = {
        {solidScreen(0, {255, 0, 0}), solidScreen(2, {90, 90, 90})},
        {solidScreen(1, {0, 160, 0})},
    };
    // Matched to sets by index. A missing screen is passed over without a gap: with slots 0 and 2
    // the play goes straight from 0 to 2, and a lone slot 1 is both first and last.
    const std::vector<std::vector<int>> slotsShown = {{0, 2}, {1}};
    for (std::size_t i = 0; i < sets.size(); ++i) {
        Owner owner;
        whileModal(
            [&] { showFullSize(halves(*this, "plain.sys", 0), dialogs, owner, &parent, [&] { return sets[i]; }); },
            [&](QWidget& w) {
                auto& viewer = *qobject_cast<frmViewLogo*>(&w);
                viewer.playTimes = {100, 100};
                viewer.mnuPlaySet_Click();
                // Begins with the slot shown right after the click, so the first screen is
                // recorded even if it changes soon.
                std::vector<int> seen{viewer.playedSlot()};
                waitFor([&] {
                    // Notes changes only. A play that ended by itself would add -1 to the list and
                    // fail the comparison.
                    if (viewer.playedSlot() != seen.back()) seen.push_back(viewer.playedSlot());
                    return false;
                }, 600);
                EXPECT_EQ(seen, slotsShown[i]) << i;
            });
    }
    // A viewer with no set offers no play.
    whileModal([&] { showFullSize(halves(*this, "plain.sys", 0), dialogs, &parent); }, [&](QWidget& w) {
        auto& viewer = *qobject_cast<frmViewLogo*>(&w);
        EXPECT_FALSE(menuItems(viewer).contains("Play Start-up and Shut-down"));
        // Called although the menu does not offer it: without a set the handler must do nothing.
        viewer.mnuPlaySet_Click();
        EXPECT_FALSE(viewer.playingSet());
    });
}

TEST_F(Viewer, AboutThisScreenSaysWhyWindowsCannotShowAPicture) {
    // The folder has to exist first, since QImage::save does not create it.
    drive.folder(drive.drive() / "pics");
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::green);
    photo.save(QString::fromStdString((drive.drive() / "pics" / "photo.png").string()), "PNG");
    // A PNG loads and can be viewed like any other picture; that Windows cannot show it is told
    // only in the About message.
    const ViewedScreen screen = loadScreenOrReport(drive.fs(), dialogs, "C:\\pics\\photo.png");
    frmViewLogo viewer(screen, dialogs);
    // The viewer is never shown here; its menu and messages work without an open window. A picture
    // without palette animation gets no play item.
    EXPECT_EQ(menuItems(viewer), QStringList({"Show as Windows Shows It", "Actual Size*", "-", "About This Screen"}));
    viewer.mnuAboutScreen_Click();
    EXPECT_EQ(shown(), std::vector<std::string>{"About This Screen|C:\\pics\\photo.png\n\n"
                                                "Windows cannot show it: a PNG picture, not a Windows bitmap."});
}

}  // namespace
