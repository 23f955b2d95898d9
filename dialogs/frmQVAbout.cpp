/*
 * Shows the program's title, version and description above a block of links that open web pages,
 * mail or documents. The labels have no click signal of their own, so the constructor installs the
 * box as their event filter, which turns mouse moves and releases into lblLinks_MouseMove and
 * lblLinks_Click. A link under the pointer turns bright blue and may bring up a hand cursor; a
 * move over bare background undoes both. That cursor is set for the whole application, so
 * cursorShown_ records whether this box has one in force, and it is taken back when the box is
 * hidden or destroyed.
 */
#include "dialogs/frmQVAbout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/ShowFailure.h"
#include "platform/fs/ShownFile.h"
#include "platform/toolkit/Pictures.h"
#include "platform/toolkit/Shell.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

// Blue is in the highest byte here, so 0x800000 is dark blue where the usual 0xRRGGBB order would
// make it dark red.
constexpr unsigned kLinkAtRest = 0x800000;   // dark blue
constexpr unsigned kLinkUnderPointer = 0xFF0000;  // blue
constexpr unsigned kLineGrey = 0x808080;
// In twips. The link rows lie between the two lines, the last one running from 3000 to 3255. The
// first line also limits how far the description may grow.
constexpr int kLineTops[] = {1800, 3360};
constexpr int kClientWidth = 5730;
// The design height leaves an empty band below OK; the box ends a margin below it.
constexpr int kClientHeight = 5640;

// Positions and width are in twips; the height, 255 for every link, is given by the constructor.
struct LinkLayout {
    const char* caption;
    int left, top, width;
};
// The order has to match that of aboutLinks, because one index picks the caption here and the
// target and tooltip in links_.
constexpr std::array<LinkLayout, kLinkCount> kLinkLayout{{
    {"Quorvane Software Webpage.", 240, 1920, 2415},
    {"Vistrel Webpage.", 240, 2280, 1695},
    {"More info on logo screens.", 240, 2640, 1935},
    {"Where can I get some cool screens?", 240, 3000, 2655},
    {"How can I send my feedback?", 3240, 1920, 2175},
    {"Can I send E-mail?", 3240, 2280, 1335},
    {"Read the Readme file.", 3240, 2640, 1695},
}};

// The design fonts first, then look-alikes with the same metrics, so that
// captions fit the boxes the layout gives them.
QFont makeFont(const char* family, qreal points, bool bold, QFont::StyleHint hint) {
    QFont f;
    f.setFamilies(hint == QFont::Serif ? QStringList{QString::fromLatin1(family), QStringLiteral("Liberation Serif")}
                                       : QStringList{QString::fromLatin1(family), QStringLiteral("Arial"),
                                                     QStringLiteral("Liberation Sans")});
    // The fractional setter is needed for sizes such as 8.25 points, which is 11 pixels at 96 dots
    // per inch.
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleHint(hint);
    return f;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    // The parent owns the label and deletes it, so callers keep a plain pointer.
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

void setTextColour(QLabel* label, unsigned colour) {
    // Works on a copy of the label's own palette, so that its other colours stay as they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colourFromNumber(colour));
    label->setPalette(palette);
}

// A cursor file's picture with its hot spot, which the picture loader does not
// give: the first entry of a CUR directory holds it at bytes 10 and 12.
std::optional<QCursor> loadCursor(const fs::FileSystem& fs, const std::string& path) {
    QPixmap picture = LoadPicture(fs, path);
    if (picture.isNull()) return std::nullopt;  // not a picture: the cursor stays as it is
    int x = -1, y = -1;                         // the middle, for a file that gives none
    // Fourteen bytes are needed because word(12) also reads byte 13. The type at bytes 2 and 3 is
    // 2 for a cursor; an icon file has 1 there and gives no hot spot.
    if (auto bytes = fs.readFile(path); bytes && bytes->size() >= 14 && (*bytes)[2] == 2 && (*bytes)[3] == 0) {
        // Reads a 16-bit number with the low byte first: 0x10 then 0x00 is 16. The casts stop a
        // byte of 0x80 or more from turning negative where char is signed.
        auto word = [&](std::size_t at) {
            return int(static_cast<unsigned char>((*bytes)[at])) | int(static_cast<unsigned char>((*bytes)[at + 1])) << 8;
        };
        // A hot spot outside the picture is ignored and the middle is kept; a picture 32 wide
        // accepts 0 to 31.
        if (word(10) < picture.width() && word(12) < picture.height()) {
            x = word(10);
            y = word(12);
        }
    }
    return QCursor(picture, x, y);
}

}  // namespace

// The opener captures fs by reference, so fs must outlive the box. The link targets are worked out
// once, here.
frmQVAbout::frmQVAbout(const ProgramValues& values, const fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent),
      values_(values),
      fs_(fs),
      dialogs_(dialogs),
      links_(aboutLinks(builtAboutTargets(), fs, values.LibraryRoot,
                        QCoreApplication::applicationDirPath().toStdString())),
      open_([&fs](const std::string& target) { return OpenDocument(fs, target); }) {
    setObjectName(QStringLiteral("frmQVAbout"));
    setWindowTitle(QStringLiteral("About Vistrel 3.0"));
    setWindowIcon(programWindowIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(makeFont("MS Sans Serif", 8.25, false, QFont::SansSerif));
    setFixedSize(twips(kClientWidth), twips(kClientHeight));
    useDesignColours(*this);
    // Without tracking, Qt sends mouse moves only while a button is held down. The setting is not
    // inherited, so each link label turns it on for itself.
    setMouseTracking(true);

    picIcon = makeLabel(this, "picIcon", QString(), twipsRect(240, 120, 540, 540));
    picIcon->setPixmap(programIcon(32));
    picIcon->setAlignment(Qt::AlignCenter);

    lblTitle = makeLabel(this, "lblTitle", QStringLiteral("Vistrel"), twipsRect(1080, 120, 4095, 375));
    lblTitle->setFont(makeFont("Times New Roman", 15.75, true, QFont::Serif));
    setTextColour(lblTitle, 0x000000);

    lblVersion = makeLabel(this, "lblVersion", QStringLiteral("Version 3.0"), twipsRect(1080, 600, 3975, 255));
    lblVersion->setFont(makeFont("MS Sans Serif", 8.25, true, QFont::SansSerif));

    lblDescription = makeLabel(this, "lblDescription",
                               QStringLiteral("Vistrel is a startup/shutdown screen utility that allows you to "
                                              "organize and randomize your screen sets. Now you can even create "
                                              "groups for sets that are alike."),
                               twipsRect(1080, 1080, 3975, 615));
    // Wrapping has to be on before heightForWidth is asked. The height then stays between 615 and
    // 1800 - 1080 - 30 = 690 twips, which is 41 to 46 pixels at 96 dots per inch.
    lblDescription->setWordWrap(true);
    // Where the host's font runs longer, the text may take the room down to the first line.
    lblDescription->resize(lblDescription->width(),
                           std::clamp(lblDescription->heightForWidth(lblDescription->width()), twips(615),
                                      twips(kLineTops[0] - 1080 - 30)));
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(lblDescription, 0x000000);

    for (int i = 0; i < kLinkCount; ++i) {
        const LinkLayout& link = kLinkLayout[i];
        lblLinks[i] = makeLabel(this, "lblLinks", QString::fromLatin1(link.caption),
                                twipsRect(link.left, link.top, link.width, 255));
        // A caption that runs wider in the host's font widens its label, and so the area that can
        // be clicked; the label never gets narrower than the layout says.
        lblLinks[i]->resize(std::max(lblLinks[i]->width(), lblLinks[i]->sizeHint().width()), lblLinks[i]->height());
        lblLinks[i]->setMouseTracking(true);
        lblLinks[i]->installEventFilter(this);
        setLinkColour(i, kLinkAtRest);
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(4320, 4800, 1095, 375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmQVAbout::cmdOK_Click);
}

frmQVAbout::~frmQVAbout() { restoreCursor(); }

void frmQVAbout::cmdOK_Click() { accept(); }

void frmQVAbout::Form_MouseMove() {
    restoreCursor();
    // Which link is lit is not recorded, so all of them go back to the resting colour.
    for (int i = 0; i < kLinkCount; ++i) setLinkColour(i, kLinkAtRest);
}

void frmQVAbout::lblLinks_MouseMove(int index) {
    setLinkColour(index, kLinkUnderPointer);
    const std::string cursorFile = values_.LibraryRoot + "link.cur";
    if (fs_.exists(cursorFile, fs::Filter::Normal)) {
        // Loaded at the first move over a link and then kept. After a failed load linkCursor_
        // stays empty, so the next move tries again.
        if (!linkCursor_) linkCursor_ = loadCursor(fs_, cursorFile);
        if (linkCursor_) {
            // Qt keeps override cursors on a stack, and this runs on every move. Replacing the top
            // entry leaves just one for restoreCursor to take off.
            if (cursorShown_)
                QGuiApplication::changeOverrideCursor(*linkCursor_);
            else
                QGuiApplication::setOverrideCursor(*linkCursor_);
            cursorShown_ = true;
        }
    }
    lblLinks[index]->setToolTip(links_[index].tooltip);
}

void frmQVAbout::lblLinks_Click(int index) {
    // An empty target is answered with a fixed reason and open_ is not called. From open_, an
    // empty result means that the document or page was opened.
    const LinkTarget& link = links_[index];
    const std::optional<std::string> failure =
        link.target.empty() ? "it does not come with this copy of Vistrel" : open_(link.target);
    if (!failure) return;
    // A document by where it lies (the tooltip keeps the path the link is given).
    const QString what = link.target.empty() || link.target.find("://") != std::string::npos || link.target.starts_with("mailto:")
                             ? link.tooltip
                             : QString::fromStdString(fs::shownFile(fs_, link.target));
    // Web and mail addresses, and links without a target, are named by their tooltip; a file is
    // named by its path.
    dialogs_.message(failureMessage(QStringLiteral("%1 could not be opened: %2.").arg(what, shownText(*failure))));
}

bool frmQVAbout::eventFilter(QObject* watched, QEvent* event) {
    const auto link = std::find(lblLinks.begin(), lblLinks.end(), watched);
    // Events of other watched objects go on to the base class.
    if (link == lblLinks.end()) return QDialog::eventFilter(watched, event);
    const int index = int(link - lblLinks.begin());
    if (event->type() == QEvent::MouseMove) {
        lblLinks_MouseMove(index);
        // Returning true ends the event here, so it reaches neither the label nor the dialog's
        // mouseMoveEvent.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The label still gets the release when the pointer was dragged off it with the button
        // down. The rect test makes that no click.
        if (mouse->button() == Qt::LeftButton && (*link)->rect().contains(mouse->position().toPoint()))
            lblLinks_Click(index);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmQVAbout::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare background counts; moves over the icon, the texts or OK
    // reach here too and leave the links as they are.
    if (!childAt(event->position().toPoint())) Form_MouseMove();
    QDialog::mouseMoveEvent(event);
}

void frmQVAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(colourFromNumber(kLineGrey));
    for (int top : kLineTops) painter.drawLine(0, twips(top), width(), twips(top));
}

void frmQVAbout::hideEvent(QHideEvent* event) {
    // The hand cursor belongs to the links: it does not outlive the box.
    restoreCursor();
    QDialog::hideEvent(event);
}

void frmQVAbout::setLinkColour(int index, unsigned colour) { setTextColour(lblLinks[index], colour); }

void frmQVAbout::restoreCursor() {
    // Makes repeated calls harmless, as hiding and then destroying the box both end here. Without
    // it a second call could take off an override cursor set elsewhere in the program.
    if (!cursorShown_) return;
    QGuiApplication::restoreOverrideCursor();
    cursorShown_ = false;
}

}  // namespace vistrel
