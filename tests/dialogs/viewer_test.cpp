#include <QMouseEvent>
#include <QScreen>
#include <memory>

#include "assets/art/SampleScreen.h"
#include "dialogs/frmNewSet.h"
#include "dialogs/frmViewLogo.h"
#include "tests/fixtures/DialogFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

struct Owner : Activatable {
    int activations = 0;
    void Form_Activate() override { ++activations; }
};

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

QImage screenPicture(unsigned seed, int width, int height) {
    const std::string bytes = art::sampleScreenBmp(seed, width, height);
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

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
    for (const Case c : {Case{320, 400}, Case{100, 50}, Case{640, 480}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const QImage picture = screenPicture(7, c.width, c.height);
        QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        Owner owner;
        QWidget parent;
        parent.show();
        const bool opened = whileModal([&] { showFullSize(picture, owner, &parent); }, [&](QWidget& w) {
            auto* viewer = qobject_cast<frmViewLogo*>(&w);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->windowTitle(), "Vistrel 3.0");
            EXPECT_EQ(viewer->size(), QSize(319, 400));
            EXPECT_EQ(viewer->minimumSize(), viewer->maximumSize());
            const Qt::WindowFlags flags = viewer->windowFlags();
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(viewer->findChildren<QWidget*>().isEmpty());  // no controls
            // While the viewer is open the clipboard is empty.
            EXPECT_TRUE(clipboardEmpty());

            const QImage shown = rgb(viewer->grab().toImage());
            const int w0 = std::min(c.width, 319), h0 = std::min(c.height, 400);
            EXPECT_EQ(shown.copy(0, 0, w0, h0), rgb(picture).copy(0, 0, w0, h0));
            if (c.width < 319) {
                EXPECT_EQ(shown.pixelColor(c.width + 1, c.height + 1), backgroundColour(viewer));
            }
            if (QScreen* screen = viewer->screen()) {
                const QPoint off = viewer->frameGeometry().center() - screen->availableGeometry().center();
                EXPECT_LE(off.manhattanLength(), 1);
            }
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(owner.activations, 1);
        EXPECT_TRUE(clipboardEmpty());
    }
}

TEST_F(Viewer, ADoubleClickClosesIt) {
    Owner owner;
    QWidget parent;
    bool stillOpen = true;
    const bool opened = whileModal([&] { showFullSize(screenPicture(3, 320, 400), owner, &parent); },
                                   [&](QWidget& viewer) {
                                       doubleClick(viewer);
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
    EXPECT_FALSE(whileModal([&] { showFullSize(QImage(), owner, &parent); }, [](QWidget&) {}));
    EXPECT_EQ(owner.activations, 0);
    EXPECT_EQ(clipboardText(), "the user's own text");
}

TEST_F(Viewer, ADoubleClickOnANewSetPreviewShowsTheChosenFileAsItIsNow) {
    struct Case {
        const char* name;
        std::function<void(Viewer&)> afterChoosing;  // null: nothing chosen
        int seedShown;                               // 0: no viewer
        std::vector<std::string> messages;
    };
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
        dialogs = ScriptedDialogs();
        frmNewSet dialog(values, drive.fs(), dialogs);
        dialog.show();
        if (c.afterChoosing) {
            dialogs.answerFile(QString::fromStdString(picture("wait.sys", 501)));
            dialog.cmdSelectLogos_Click(1);
            c.afterChoosing(*this);
        }
        QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
        int seedShown = 0;
        whileModal([&] { doubleClick(*dialog.imgNewLogos[1]); }, [&](QWidget& w) {
            auto* viewer = qobject_cast<frmViewLogo*>(&w);
            ASSERT_NE(viewer, nullptr);
            seedShown = showsScreen(viewer->picture(), TestDrive::screenBytes(c.seedShown)) ? c.seedShown : -1;
        });
        EXPECT_EQ(seedShown, c.seedShown);
        EXPECT_EQ(shown(), c.messages);
        EXPECT_TRUE(dialog.isVisible());
        if (c.seedShown) {
            EXPECT_TRUE(clipboardEmpty());
        } else {
            EXPECT_EQ(clipboardText(), "the user's own text");
        }
    }
}

}  // namespace
