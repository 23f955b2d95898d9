// Import Screens in the window: from the menu into the selected group, and
// by dropping onto the tree (onto a group: into it; elsewhere: at the top),
// with the report in a message and the tree rebuilt to show the new sets.

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "library/ScreenCheck.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class ImportScreens : public MainWindowTest {
public:
    ImportScreens() {
        makeOriginals();
        drive.group("Nature");
        // A pack as a folder: two sets, one of them a picture to convert, and a note.
        drive.screen(drive.root() / "pack" / "SUNSET" / "LOGO.SYS", 7);
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 90));
        drive.folder(drive.root() / "pack" / "Moon");
        picture.save(QString::fromStdString((drive.root() / "pack" / "Moon" / "logow.png").string()));
        drive.file(drive.root() / "pack" / "notes.txt", "x");
    }

    void drop(const std::string& key, const std::filesystem::path& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        QWidget* viewport = window->TreeView1->viewport();
        const QPoint at = key.empty() ? QPoint(viewport->width() - 2, viewport->height() - 2)
                                      : window->TreeView1->visualRect(node(key)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        QApplication::processEvents();
    }

    // Whether the tree shows a node as "indent name [key]".
    bool shows(const std::string& node) const {
        const auto lines = treeLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(node); });
    }
};

TEST_F(ImportScreens, FromTheMenuIntoTheSelectedGroup) {
    start();
    click("Nature\\");
    dialogs->answerImports({drive.root() / "pack"});
    window->mnuLogoImport->trigger();

    ASSERT_EQ(dialogs->importRequests.size(), 1u);
    EXPECT_EQ(dialogs->importRequests[0].title, "Import Screens");
    EXPECT_EQ(TestDrive::read(drive.lib("Nature/SUNSET/logo.sys")), TestDrive::screenBytes(7));
    const std::string converted = TestDrive::read(drive.lib("Nature/Moon/logow.sys"));
    EXPECT_TRUE(checkScreen(converted, converted.size()).showable());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].title, "Import Screens");
    EXPECT_EQ(dialogs->messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs->messages[0].text.toStdString(),
              "Made 2 sets:\n  Nature\\Moon: 1 screen, 1 converted\n  Nature\\SUNSET: 1 screen\n\nSkipped 1 file:\n  " +
                  (drive.root() / "pack").string() + ": notes.txt: not a screen");
    // The tree was rebuilt once, with the new sets.
    EXPECT_TRUE(shows("    Moon [Nature\\Moon\\]")) << ::testing::PrintToString(treeLines());
    EXPECT_TRUE(shows("    SUNSET [Nature\\SUNSET\\]")) << ::testing::PrintToString(treeLines());
}

TEST_F(ImportScreens, CancellingTheFileDialogImportsNothing) {
    start();
    window->mnuLogoImport->trigger();
    EXPECT_EQ(dialogs->importRequests.size(), 1u);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_FALSE(std::filesystem::exists(drive.lib("SUNSET")));
}

TEST_F(ImportScreens, DroppedOntoAGroupGoInItAndElsewhereAtTheTop) {
    start();
    drop("Nature\\", drive.root() / "pack" / "Moon" / "logow.png");
    EXPECT_TRUE(std::filesystem::exists(drive.lib("Nature/logow/logow.sys")));
    drop("", drive.root() / "pack");
    EXPECT_TRUE(std::filesystem::exists(drive.lib("SUNSET/logo.sys")));
    EXPECT_TRUE(std::filesystem::exists(drive.lib("Moon/logow.sys")));
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_TRUE(shows("  SUNSET [SUNSET\\]")) << ::testing::PrintToString(treeLines());
}

}  // namespace
