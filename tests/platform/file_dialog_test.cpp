// The file-open dialog shows the program's filter descriptions as given, and
// still lists the files their patterns name.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>

#include "platform/toolkit/QtDialogService.h"
#include "tests/fixtures/QtApp.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Runs setUpFileDialog on a real QFileDialog that is never shown, then reads the result back from
// its widgets.
TEST(FileDialog, ShowsEachFilterAsTheProgramDescribesIt) {
    qtApp();
    TestDrive drive;
    struct Case {
        QString filter;
        QStringList shown;
        QStringList qtFilters;  // what the dialog filters by
    };
    // Each filter is description|patterns pairs. The dialog gets the patterns again in an added
    // last group, with semicolons turned into spaces, because Qt takes its patterns from the last
    // parentheses: "JPEG (*.jpg)|*.jpg" becomes "JPEG (*.jpg) (*.jpg)", while the user sees only
    // "JPEG (*.jpg)".
    const Case cases[] = {
        {QStringLiteral("JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif|Windows (*.bmp)|*.bmp|All Selectable Images "
                        "(*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp"),
         {"JPEG (*.jpg)", "GIF (*.gif)", "Windows (*.bmp)", "All Selectable Images (*.jpg,*.gif,*.bmp)"},
         {"JPEG (*.jpg) (*.jpg)", "GIF (*.gif) (*.gif)", "Windows (*.bmp) (*.bmp)",
          "All Selectable Images (*.jpg,*.gif,*.bmp) (*.jpg *.gif *.bmp)"}},
        {QStringLiteral("System Files (*.sys)|*.sys|Bitmaps (*.bmp)|*.bmp|All Selectable Images (*.sys,*.bmp)|"
                        "*.sys;*.bmp"),
         {"System Files (*.sys)", "Bitmaps (*.bmp)", "All Selectable Images (*.sys,*.bmp)"},
         {"System Files (*.sys) (*.sys)", "Bitmaps (*.bmp) (*.bmp)", "All Selectable Images (*.sys,*.bmp) (*.sys *.bmp)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        QFileDialog dialog;
        FileOpenRequest request;
        request.title = QStringLiteral("Select a Background Image");
        request.initDir = QStringLiteral("C:\\Vistrel\\");
        request.filter = c.filter;
        setUpFileDialog(dialog, request, drive.fs());

        // This is the object name Qt's own widget dialog gives its type list, so the lookup
        // depends on Qt's internals; findChild returns null when nothing has that name.
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dialog.nameFilters(), c.qtFilters);
        EXPECT_EQ(dialog.windowTitle(), "Select a Background Image");
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), drive.library().string());
    }
}

}  // namespace
