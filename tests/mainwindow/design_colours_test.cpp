// Every window keeps its design colours under a dark desktop theme: black
// text on light grey, with the saved colours of logo.ini still on top.

#include <QMenuBar>
#include <algorithm>

#include "dialogs/frmMoveSet.h"
#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "dialogs/frmQVAbout.h"
#include "dialogs/frmViewLogo.h"
#include "tests/fixtures/MainWindowFixture.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

const QColor kGrey(0xC0, 0xC0, 0xC0);
const QColor kBlack(0, 0, 0);

// Light text on dark ground, as a dark desktop theme gives it.
QPalette darkPalette() {
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) dark.setColor(role, QColor(0x35, 0x35, 0x35));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    return dark;
}

class DesignColours : public MainWindowTest {
public:
    void SetUp() override {
        drive.folder(drive.lib("Originals"));
        saved_ = QApplication::palette();
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override { QApplication::setPalette(saved_); }

    // The captioned labels of form whose text is not black, as "caption: colour".
    static std::vector<std::string> notBlack(const QWidget& form) {
        std::vector<std::string> odd;
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            const QColor shown = label->palette().color(label->foregroundRole());
            if (shown != kBlack) odd.push_back(label->text().toStdString() + ": " + shown.name().toStdString());
        }
        return odd;
    }
    // What the form shows at a point where nothing but its background is.
    static QColor groundAt(QWidget& form, QPoint at) { return form.grab().toImage().pixelColor(at); }

private:
    QPalette saved_;
};

TEST_F(DesignColours, EveryWindowIsBlackOnGreyUnderADarkTheme) {
    start();
    EXPECT_EQ(notBlack(*window), std::vector<std::string>{});
    EXPECT_EQ(groundAt(*window->surface, {2, 2}), kGrey);
    // The menu bar's captions are drawn dark on its grey.
    const QImage bar = window->menuBar()->grab().toImage();
    EXPECT_EQ(bar.pixelColor(1, 1), kGrey);
    int darkest = 255;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) darkest = std::min(darkest, bar.pixelColor(x, y).lightness());
    EXPECT_LT(darkest, 64);

    frmNewSet newSet(*values, drive.fs(), *dialogs);
    EXPECT_EQ(notBlack(newSet), std::vector<std::string>{});
    EXPECT_EQ(groundAt(newSet, {2, 2}), kGrey);

    frmNewGroup newGroup(*values, drive.fs(), *dialogs);
    EXPECT_EQ(notBlack(newGroup), std::vector<std::string>{});
    EXPECT_EQ(groundAt(newGroup, {2, 2}), kGrey);

    // The Move Set dialog alone keeps the desktop's own colours, readable in either theme.
    frmMoveSet moveSet(*values, drive.fs(), *dialogs);
    EXPECT_EQ(groundAt(moveSet, {2, 2}), darkPalette().color(QPalette::Window));
    EXPECT_EQ(moveSet.lblMoveSet->palette().color(QPalette::WindowText), darkPalette().color(QPalette::WindowText));

    frmViewLogo viewer(ViewedScreen{}, *dialogs);
    EXPECT_EQ(groundAt(viewer, {2, 2}), kGrey);

    frmQVAbout about(*values, drive.fs(), *dialogs);
    std::vector<std::string> notBlackInAbout = notBlack(about);
    EXPECT_EQ(notBlackInAbout.size(), std::size_t(kLinkCount)) << "only the links are dark blue";
    for (const QLabel* link : about.lblLinks) EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(groundAt(about, {2, 2}), kGrey);
}

TEST_F(DesignColours, SavedColoursStillOverrideThem) {
    drive.file(drive.lib("logo.ini"), "[Colors]\nBackground=255\nHeadings=65280\nLabels=16711680\n");
    start();
    EXPECT_EQ(groundAt(*window->surface, {2, 2}), QColor(255, 0, 0));
    EXPECT_EQ(window->lblNewSet->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(window->lblCurLogos[1]->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    frmNewSet newSet(*values, drive.fs(), *dialogs);
    EXPECT_EQ(groundAt(newSet, {2, 2}), QColor(255, 0, 0));
    EXPECT_EQ(newSet.lblLogoSet->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(newSet.lblNewLogos[0]->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    frmNewGroup newGroup(*values, drive.fs(), *dialogs);
    EXPECT_EQ(groundAt(newGroup, {2, 2}), QColor(255, 0, 0));
    EXPECT_EQ(newGroup.lblLogoGroup->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

}  // namespace
