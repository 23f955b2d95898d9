/*
 * Drives the about box through its widgets with synthetic Qt mouse events and compares what it
 * shows, what it opens and what it tells the user. The fixture's open() builds a box over a
 * temporary drive and swaps in an opener that records targets in `opened`, while message boxes
 * land in `dialogs`. The links come from aboutLinks(), which turns configured targets, the library
 * root and the program's directory into target and tooltip pairs; some tests check those pairs
 * directly, others pass them to setLinks() and click. The override cursor belongs to the whole
 * application, so the fixture clears it after each test. Tests that need link.cur or readme.doc in
 * the box write them before open().
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <memory>

#include "dialogs/frmQVAbout.h"
#include "platform/toolkit/Shell.h"
#include "platform/toolkit/Twips.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/ScriptedDialogs.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// The colour of a link at rest; under the pointer it turns to kBlue. Both are compared exactly, so
// a change of shade in the box has to be made here too.
const QColor kDarkBlue(0, 0, 128);
const QColor kBlue(0, 0, 255);

// A 32 x 32 cursor file of our own drawing, with its hot spot at (5, 3).
std::string cursorFile() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(4, 2, 6, 20, Qt::black);
    // The painter must let go of the image before it is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which the writer could tell
    // it.
    QImageWriter(&buffer, "ico").write(image);
    bytes[2] = 2;  // a cursor directory: the entry's planes and bit count become the hot spot
    // The 6-byte header is followed by the first directory entry, whose two 16-bit little-endian
    // fields at offsets 10 and 12 hold the hot spot. Bytes 5, 0 give x = 5 and bytes 3, 0 give y =
    // 3.
    bytes[10] = 5;
    bytes[11] = 0;
    bytes[12] = 3;
    bytes[13] = 0;
    return bytes.toStdString();
}

// Holds what a box works with: the drive, the program values, the scripted dialogs and the list of
// opened targets. The opener set in open() captures `this`, so a box must not outlive the fixture;
// the tests keep it in a local unique_ptr, which is gone before the fixture is destroyed.
class About : public ::testing::Test {
public:
    About() {
        qtApp();
        // The root ends in a backslash, and the read-me path the tests expect is this text with
        // the file name added: C:\Vistrel\readme.doc.
        values.LibraryRoot = "C:\\Vistrel\\";
    }
    // Override cursors form a stack in the application, so one pop may not be enough. Popping
    // until none is left keeps a test that stopped half-way from handing its cursor to the next
    // one.
    ~About() override {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }

    std::unique_ptr<frmQVAbout> open() {
        auto box = std::make_unique<frmQVAbout>(values, drive.fs(), dialogs);
        // Set before the box is shown, so that no click in a test starts a real program. Returning
        // nullopt means the target was opened; a string would be the reason it was not.
        box->setOpener([this](const std::string& target) -> std::optional<std::string> {
            opened.push_back(target);
            return std::nullopt;
        });
        box->show();
        return box;
    }
    // Delivers the move straight to the given widget, whatever lies under the real pointer.
    // sendEvent() returns after the event has been handled and does not take ownership, so the
    // event can live on the stack and the caller can check the effect at once.
    static void moveOver(QWidget* widget, QPoint at = {2, 2}) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // Sends a press and a release at the same point. Qt's buttons() tells the state after the
    // event, hence the left button is held in the press and no button in the release.
    static void clickOn(QWidget* widget) {
        const QPoint at{2, 2};
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }
    // Reads the palette role in which a QLabel draws its text, so the check does not depend on how
    // the font is rendered.
    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
    // Collects the colours in the order of lblLinks, so one comparison covers every link and a
    // failure prints the whole row.
    static std::vector<QColor> linkColours(const frmQVAbout& box) {
        std::vector<QColor> colours;
        for (const QLabel* link : box.lblLinks) colours.push_back(colour(link));
        return colours;
    }
    // A spot of the box's bare background, between the description and the first line.
    static QPoint background() { return twipsPoint(120, 1760); }

    TestDrive drive;
    ProgramValues values;
    ScriptedDialogs dialogs;
    // Targets in the order they were opened. It grows over a whole test, so a loop that checks one
    // click at a time has to clear it first.
    std::vector<std::string> opened;
};

TEST_F(About, ShowsTheDesignContents) {
    auto box = open();
    EXPECT_EQ(box->windowTitle(), "About Vistrel 3.0");
    EXPECT_EQ(box->width(), twips(5730));
    // The width is checked exactly, but the height only has to leave room for the OK button, the
    // lowest control checked here.
    EXPECT_GT(box->height(), box->cmdOK->geometry().bottom());
    EXPECT_EQ(box->lblTitle->text(), "Vistrel");
    EXPECT_DOUBLE_EQ(box->lblTitle->font().pointSizeF(), 15.75);
    EXPECT_TRUE(box->lblTitle->font().bold());
    EXPECT_EQ(box->lblVersion->text(), "Version 3.0");
    EXPECT_TRUE(box->lblVersion->font().bold());
    EXPECT_EQ(box->lblDescription->text(),
              "Vistrel is a startup/shutdown screen utility that allows you to organize and randomize your screen "
              "sets. Now you can even create groups for sets that are alike.");
    EXPECT_TRUE(box->lblDescription->wordWrap());
    // The wrapped text needs a different height with each host font, so the label is measured
    // against what its own font needs at its own width.
    EXPECT_GE(box->lblDescription->height(), box->lblDescription->heightForWidth(box->lblDescription->width()))
        << "the whole description shows";
    EXPECT_FALSE(box->picIcon->pixmap().isNull());
    EXPECT_EQ(box->cmdOK->text(), "OK");
    EXPECT_EQ(box->cmdOK->geometry(), twipsRect(4320, 4800, 1095, 375));

    // The design caption and place of one link. The array below is indexed together with lblLinks,
    // so its order must be that of the links and it must have an entry for each index below
    // kLinkCount.
    struct Link {
        const char* caption;
        QRect where;
    };
    const Link links[] = {
        {"Quorvane Software Webpage.", twipsRect(240, 1920, 2415, 255)},
        {"Vistrel Webpage.", twipsRect(240, 2280, 1695, 255)},
        {"More info on logo screens.", twipsRect(240, 2640, 1935, 255)},
        {"Where can I get some cool screens?", twipsRect(240, 3000, 2655, 255)},
        {"How can I send my feedback?", twipsRect(3240, 1920, 2175, 255)},
        {"Can I send E-mail?", twipsRect(3240, 2280, 1335, 255)},
        {"Read the Readme file.", twipsRect(3240, 2640, 1695, 255)},
    };
    for (int i = 0; i < kLinkCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box->lblLinks[i]->text(), links[i].caption);
        // At its design place, widened where the host's font runs longer than the caption's box.
        const QRect where = box->lblLinks[i]->geometry();
        EXPECT_EQ(where.topLeft(), links[i].where.topLeft());
        EXPECT_EQ(where.height(), links[i].where.height());
        EXPECT_GE(where.width(), links[i].where.width());
        // The advance is measured in the label's own font. A label kept at its design width would
        // cut the caption on a host whose font runs wider.
        EXPECT_GE(where.width(), box->lblLinks[i]->fontMetrics().horizontalAdvance(links[i].caption));
        EXPECT_EQ(colour(box->lblLinks[i]), kDarkBlue);
    }
    // The grey separators above and below the links.
    const QImage shown = box->grab().toImage();
    // The lines are looked for in the rendered pixels, at one point 200 twips from the left edge.
    // The failing height is printed, so it is clear which of the two lines is missing.
    for (int top : {1800, 3360}) EXPECT_EQ(shown.pixelColor(twips(200), twips(top)), QColor(128, 128, 128)) << top;
}

TEST_F(About, ALinkLightsUpUnderThePointerUntilThePointerReachesTheBackground) {
    // Both files are in place before the box is opened: link.cur supplies the cursor, and
    // readme.doc is what the last link points to.
    drive.file(drive.lib("link.cur"), cursorFile());
    drive.file(drive.lib("readme.doc"), "read me");
    auto box = open();
    QLabel* readme = box->lblLinks[6];

    moveOver(readme);
    EXPECT_EQ(colour(readme), kBlue);
    EXPECT_EQ(readme->toolTip(), "C:\\Vistrel\\readme.doc");
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Size and hot spot together show that the cursor was read from link.cur: (5, 3) are the bytes
    // cursorFile() put into the directory entry.
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(5, 3));

    // Straight onto OK or the icon: nothing changes yet.
    moveOver(box->cmdOK);
    moveOver(box->picIcon);
    EXPECT_EQ(colour(readme), kBlue);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);

    // Going from one link straight to another lights the new one. That the earlier one is dark
    // again is checked after the move to the background.
    moveOver(box->lblLinks[0]);
    EXPECT_EQ(colour(box->lblLinks[0]), kBlue);

    // This move is sent to the box itself and not to a child, which is how the box learns that the
    // pointer has reached its bare background.
    moveOver(box.get(), background());
    EXPECT_EQ(linkColours(*box), std::vector<QColor>(kLinkCount, kDarkBlue));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A missing or unreadable link.cur costs the link its special cursor but not its highlight, so the
// colour is still expected to change in both cases.
TEST_F(About, TheCursorChangesOnlyForAReadableCursorFile) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // link.cur in the library; none when nullopt
    };
    const Case cases[] = {{"no cursor file", std::nullopt}, {"not a cursor", std::string("not a picture")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a cursor file. remove() just returns false when there is
        // nothing to remove, as in the first round.
        std::filesystem::remove(drive.lib("link.cur"));
        if (c.file) drive.file(drive.lib("link.cur"), *c.file);
        auto box = open();
        moveOver(box->lblLinks[2]);
        EXPECT_EQ(colour(box->lblLinks[2]), kBlue);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(About, ClosingTheBoxPutsTheCursorBack) {
    drive.file(drive.lib("link.cur"), cursorFile());
    auto box = open();
    moveOver(box->lblLinks[1]);
    // Without this the check at the end would also pass for a box that had never changed the
    // cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    box->cmdOK->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(About, EachLinkOpensItsTargetAndShowsItsTooltip) {
    // Six targets make seven links: the read-me link is worked out from the library root and the
    // program's directory. The mail target is a bare address; its link opens it with mailto: in
    // front while the tooltip shows the address alone.
    AboutTargets targets{"https://example.org/", "https://example.org/vistrel", "https://example.org/screens",
                         "https://example.org/sources", "https://example.org/feedback", "help@example.org"};
    auto box = open();
    // Neither the library nor the drive's root holds a read-me here, and the last link then still
    // names readme.doc in the library.
    box->setLinks(aboutLinks(targets, drive.fs(), values.LibraryRoot, drive.root()));
    const std::pair<std::string, std::string> expected[] = {
        {"https://example.org/", "https://example.org/"},
        {"https://example.org/vistrel", "https://example.org/vistrel"},
        {"https://example.org/screens", "https://example.org/screens"},
        {"https://example.org/sources", "https://example.org/sources"},
        {"https://example.org/feedback", "https://example.org/feedback"},
        {"mailto:help@example.org", "help@example.org"},
        {"C:\\Vistrel\\readme.doc", "C:\\Vistrel\\readme.doc"},
    };
    for (int i = 0; i < kLinkCount; ++i) {
        SCOPED_TRACE(i);
        opened.clear();
        moveOver(box->lblLinks[i]);
        clickOn(box->lblLinks[i]);
        // Comparing the whole list, and not just its last entry, also catches a click that opens
        // its target twice.
        EXPECT_EQ(opened, std::vector<std::string>{expected[i].first});
        EXPECT_EQ(box->lblLinks[i]->toolTip().toStdString(), expected[i].second);
        EXPECT_TRUE(box->isVisible());
    }
}

TEST_F(About, BuiltTargetsAreDocumentsShippedWithTheProgram) {
    // The source tree holds the documents.
    const std::filesystem::path tree = VISTREL_SOURCE_DIR;
    // The program's directory is given as a build folder one level below the root of the source
    // tree, where the documents lie.
    const AboutLinks links = aboutLinks(builtAboutTargets(), drive.fs(), values.LibraryRoot, tree / "build");
    // Only the endings are compared, because the path in front of them depends on where the source
    // tree lies on the host.
    const char* const endings[] = {"\\docs", "\\README.md", "\\docs\\screens.md", "\\docs\\finding-screens.md",
                                   "\\docs\\feedback.md"};
    // The first five links are documents. The mail link and the read-me link follow other rules
    // and are checked after the loop.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(links[i].target.ends_with(endings[i])) << links[i].target;
        EXPECT_EQ(links[i].tooltip.toStdString(), links[i].target);
        auto host = drive.fs().hostPath(links[i].target);
        // Stops the test here, since the next line dereferences the host path.
        ASSERT_TRUE(host.ok()) << links[i].target;
        EXPECT_TRUE(std::filesystem::exists(*host)) << host->string();
    }
    // The mailbox is a setting of the build, so both outcomes are accepted, each with its own
    // expectation.
    if (builtAboutTargets().supportMail.empty()) {
        EXPECT_EQ(links[5].target, links[4].target) << "without a mailbox the mail link opens the feedback page";
    } else {
        EXPECT_EQ(links[5].target, "mailto:" + builtAboutTargets().supportMail);
    }
    // The library has no readme.doc: the source tree's read-me stands in.
    EXPECT_TRUE(links[6].target.ends_with("\\README.md")) << links[6].target;
}

TEST_F(About, DocumentsAreFoundWhereTheyAreInstalledOrNotAtAll) {
    // Relative paths, to be looked up from the program's directory, and an empty mail address,
    // which makes the mail link share the feedback page.
    AboutTargets targets{"docs", "README.md", "docs/screens.md", "docs/finding-screens.md", "docs/feedback.md", ""};
    // Installed: the program in <prefix>/bin, its documents in <prefix>/share/doc/vistrel.
    const std::filesystem::path prefix = drive.root() / "usr";
    // Just two of the five documents are installed, so the same call yields both found and missing
    // links.
    drive.file(prefix / "share/doc/vistrel/README.md", "read me");
    drive.file(prefix / "share/doc/vistrel/docs/feedback.md", "feedback");
    drive.folder(prefix / "bin");
    const AboutLinks installed = aboutLinks(targets, drive.fs(), values.LibraryRoot, prefix / "bin");
    EXPECT_EQ(installed[1].target, drive.fs().windowsPath(prefix / "share/doc/vistrel/README.md"));
    EXPECT_EQ(installed[4].target, drive.fs().windowsPath(prefix / "share/doc/vistrel/docs/feedback.md"));
    EXPECT_EQ(installed[5].target, installed[4].target);

    // Missing: the link names the document and opens nothing.
    EXPECT_EQ(installed[2].target, "");
    // With an empty target the tooltip falls back to the configured relative path, which gives the
    // message below a name to show.
    EXPECT_EQ(installed[2].tooltip, "docs/screens.md");
    auto box = open();
    box->setLinks(installed);
    clickOn(box->lblLinks[2]);
    // The click on a link with an empty target must end in a message without reaching the opener.
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "docs/screens.md could not be opened: it does not come with this copy of Vistrel.");
}

// An installed Vistrel's own library has no readme.doc: the link opens the
// read-me that comes with the program, until the library holds one.
TEST_F(About, TheReadmeIsTheLibrarysOwnElseTheOneThatComesWithTheProgram) {
    const AboutTargets targets = builtAboutTargets();
    const std::filesystem::path prefix = drive.root() / "usr";
    drive.file(prefix / "share/doc/vistrel/README.md", "read me");
    drive.folder(prefix / "bin");
    const std::string shipped = drive.fs().windowsPath(prefix / "share/doc/vistrel/README.md");
    // Index 6 is the read-me link. It is copied out, because the array aboutLinks() returns is a
    // temporary that ends with this statement.
    LinkTarget readme = aboutLinks(targets, drive.fs(), values.LibraryRoot, prefix / "bin")[6];
    EXPECT_EQ(readme.target, shipped);
    EXPECT_EQ(readme.tooltip.toStdString(), shipped);

    // The same call is made again after the library has gained its own file: that file now wins,
    // although the installed read-me is still there.
    drive.file(drive.lib("readme.doc"), "ours");
    readme = aboutLinks(targets, drive.fs(), values.LibraryRoot, prefix / "bin")[6];
    EXPECT_EQ(readme.target, "C:\\Vistrel\\readme.doc");
    EXPECT_EQ(readme.tooltip, "C:\\Vistrel\\readme.doc");
}

// Where nothing opens a link, the user is told, and the box stays open.
TEST_F(About, ALinkThatCannotBeOpenedIsToldInAMessage) {
    auto box = open();
    // Replaces the recording opener from open() with one that fails. The text it returns becomes
    // the end of the message, after the colon, and the box adds the full stop.
    box->setOpener([](const std::string&) -> std::optional<std::string> { return "no program on this computer opens it"; });
    box->setLinks(aboutLinks({"https://example.org/", "", "", "", "", "help@example.org"}, drive.fs(), values.LibraryRoot,
                             drive.root()));
    clickOn(box->lblLinks[0]);
    clickOn(box->lblLinks[5]);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "https://example.org/ could not be opened: no program on this computer opens it.");
    EXPECT_EQ(dialogs.messages[0].title, "Vistrel");
    // The message names the mailbox as the tooltip does, without the mailto: that the opener is
    // given.
    EXPECT_EQ(dialogs.messages[1].text, "help@example.org could not be opened: no program on this computer opens it.");
    EXPECT_TRUE(box->isVisible());

    // The read-me that comes with the program lies on Linux: the message names
    // it by its Linux path, where the tooltip keeps the path the link opens.
    const std::filesystem::path prefix = drive.root() / "usr";
    drive.file(prefix / "share/doc/vistrel/README.md", "read me");
    drive.folder(prefix / "bin");
    // Links can be replaced while the box is open; the next click uses the new ones and still goes
    // to the failing opener.
    box->setLinks(aboutLinks(builtAboutTargets(), drive.fs(), values.LibraryRoot, prefix / "bin"));
    clickOn(box->lblLinks[6]);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, QString::fromStdString((prefix / "share/doc/vistrel/README.md").string() +
                                                               " could not be opened: no program on this computer opens it."));
    moveOver(box->lblLinks[6]);
    EXPECT_EQ(box->lblLinks[6]->toolTip().toStdString(), drive.fs().windowsPath(prefix / "share/doc/vistrel/README.md"));

    // A document that is not there is not handed to any program.
    EXPECT_EQ(OpenDocument(drive.fs(), "C:\\Vistrel\\readme.doc"), "it is not there");
}

}  // namespace
