/*
 * Drives the Customize menu commands of the main window and checks what they show and what they
 * keep in logo.ini. A test queues an answer in the fake dialogs, calls the click handler, then
 * looks at palettes, pixmaps, recorded requests and the file. The answer has to be queued before
 * the click. Calling start() again stands for the next program start, which takes its colours and
 * picture from the file alone.
 */
#include "tests/fixtures/MainWindowFixture.h"
#include "tests/fixtures/ReadOnlyFolder.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class Customize : public MainWindowTest {
public:
    // Leaves start() to the tests, so that a test can put a logo.ini or a picture in place first.
    void SetUp() override { drive.folder(drive.lib("Originals")); }
    // Runs the text through withoutOriginalsDrive, so the tests compare just the colour settings.
    std::string ini() const { return withoutOriginalsDrive(TestDrive::read(drive.lib("logo.ini"))); }
    QColor surfaceColour() const { return window->surface->palette().color(QPalette::Window); }
    static QColor textColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }
    // A small picture file of our own, in the library.
    std::string picture(const char* name) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(drive.lib(name).string()), "BMP");
        return "C:\\Vistrel\\" + std::string(name);
    }
};

TEST_F(Customize, ColourCommandsApplyAtOnceAndAreKept) {
    start();
    dialogs->answerColour(255u);
    window->mnuCustomizeColorsHeadings_Click();
    dialogs->answerColour(65280u);
    window->mnuCustomizeColorsImageLabels_Click();
    dialogs->answerColour(16711680u);
    window->mnuCustomizeColorsBackground_Click();

    // Each request passes 32755, the same number that changes nothing when it comes back as the
    // answer.
    EXPECT_EQ(dialogs->colourRequests, (std::vector<unsigned>{32755, 32755, 32755}));
    // Red is the lowest byte of a colour value: 255 is red, 65280 (0x00FF00) green and 16711680
    // (0xFF0000) blue.
    EXPECT_EQ(textColour(window->lblNewSet), QColor(255, 0, 0));
    EXPECT_EQ(textColour(window->lblCurSet), QColor(255, 0, 0));
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(textColour(window->lblNewLogos[slot]), QColor(0, 255, 0));
        EXPECT_EQ(textColour(window->lblCurLogos[slot]), QColor(0, 255, 0));
    }
    EXPECT_EQ(surfaceColour(), QColor(0, 0, 255));
    // The keys stand in the order in which the commands wrote them.
    EXPECT_EQ(ini(), "[Colors]\nHeadings=255\nLabels=65280\nBackground=16711680\n");

    // The next start applies them.
    start();
    EXPECT_EQ(textColour(window->lblCurSet), QColor(255, 0, 0));
    EXPECT_EQ(textColour(window->lblNewLogos[2]), QColor(0, 255, 0));
    EXPECT_EQ(surfaceColour(), QColor(0, 0, 255));
}

// The three answers are a cancelled dialog, black and 32755. None may reach the labels or the
// file; a saved 0 would read back as no colour anyway.
TEST_F(Customize, CancelBlackAndTheSentinelChangeNothing) {
    start();
    const QColor before = textColour(window->lblNewSet);
    for (std::optional<unsigned> answer : {std::optional<unsigned>(), std::optional<unsigned>(0u),
                                           std::optional<unsigned>(32755u)}) {
        dialogs->answerColour(answer);
        window->mnuCustomizeColorsHeadings_Click();
    }
    EXPECT_EQ(textColour(window->lblNewSet), before);
    EXPECT_EQ(ini(), "");
}

TEST_F(Customize, BackgroundColourAndPictureExcludeEachOther) {
    const std::string bmp = picture("tile.bmp");
    start();
    dialogs->answerColour(12345u);
    window->mnuCustomizeColorsBackground_Click();
    dialogs->answerFile(QString::fromStdString(bmp));
    window->mnuCustomizeBackgroundImage_Click();

    ASSERT_EQ(dialogs->fileRequests.size(), 1u);
    const FileOpenRequest& asked = dialogs->fileRequests[0];
    EXPECT_EQ(asked.title, "Select a Background Image");
    EXPECT_EQ(asked.initDir, "C:\\Vistrel\\");
    EXPECT_EQ(asked.fileName, "");
    EXPECT_EQ(asked.filter, "JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif|Windows (*.bmp)|*.bmp|"
                            "All Selectable Images (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp");
    EXPECT_EQ(asked.flags, 4108);
    // The Background key written by the colour command is gone: choosing a picture removes it.
    EXPECT_EQ(ini(), "[Colors]\nImage=" + bmp + "\n");
    EXPECT_EQ(window->picBackground->pixmap().size(), QSize(20, 10));

    // After a restart the picture lies over the design grey.
    start();
    EXPECT_EQ(window->picBackground->pixmap().size(), QSize(20, 10));
    EXPECT_EQ(surfaceColour(), QColor(0xC0, 0xC0, 0xC0));

    dialogs->answerColour(255u);
    window->mnuCustomizeColorsBackground_Click();
    // The other direction: choosing a colour takes the picture off the window at once and removes
    // its key.
    EXPECT_TRUE(window->picBackground->pixmap().isNull());
    EXPECT_EQ(ini(), "[Colors]\nBackground=255\n");
}

TEST_F(Customize, BackgroundAndPictureAreKeptTogetherOrNotAtAll) {
    const std::string bmp = picture("tile.bmp");
    const std::string other = picture("other.bmp");
    const std::string saved = "[Colors]\nImage=" + bmp + "\nHeadings=255\n";
    drive.file(drive.lib("logo.ini"), saved);
    start();
    // Locked only after start(), so the window comes up with the folder still writable and the
    // failures come from the two commands.
    ReadOnlyFolder locked(drive.library());
    if (!locked.ok()) GTEST_SKIP() << "cannot make a folder read-only here";

    dialogs->answerColour(12345u);
    window->mnuCustomizeColorsBackground_Click();
    dialogs->answerFile(QString::fromStdString(other));
    window->mnuCustomizeBackgroundImage_Click();

    // Each command is told once, and the file keeps both keys as they were.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    for (const MessageRequest& told : dialogs->messages) {
        EXPECT_EQ(told.title, "Vistrel");
        // Compares the beginning only; the reason that follows comes from the failed write.
        EXPECT_TRUE(told.text.startsWith("Your choice could not be kept for the next start; it lasts until Vistrel "
                                         "closes.\n\nwrite C:\\Vistrel\\logo.ini: "))
            << told.text.toStdString();
    }
    // Had the keys been written one by one, the Image line could have been lost without a
    // Background to replace it.
    EXPECT_EQ(ini(), saved);
}

// The picture must load before anything is saved, so a failed one leaves no Image key for the next
// start to trip over.
TEST_F(Customize, APictureThatCannotBeReadChangesNothingAndIsReported) {
    drive.file(drive.lib("notes.bmp"), "not a picture");
    start();
    dialogs->answerFile(QStringLiteral("C:\\Vistrel\\notes.bmp"));
    window->mnuCustomizeBackgroundImage_Click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "The file C:\\Vistrel\\notes.bmp could not be read as a picture.");
    EXPECT_EQ(ini(), "");

    dialogs->answerFile(std::nullopt);  // cancelled
    window->mnuCustomizeBackgroundImage_Click();
    // Still one message, the earlier one: cancelling is not reported.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// The file is rewritten and the window started anew for each value, so every round begins from the
// design: grey ground and black headings.
TEST_F(Customize, SavedValuesThatAreNoColourLeaveTheDesign) {
    for (const char* value : {"0", "", "-5", "red"}) {
        drive.file(drive.lib("logo.ini"), std::string("[Colors]\nBackground=") + value + "\nHeadings=" + value + "\n");
        start();
        EXPECT_EQ(surfaceColour(), QColor(0xC0, 0xC0, 0xC0)) << value;
        EXPECT_EQ(textColour(window->lblNewSet), QColor(Qt::black)) << value;
    }
}

}  // namespace
