/*
 * Collects a name and up to three screen files and makes a new set from them. The chosen paths
 * live in values_, reached by slot through chosenFile, and are cleared when the window loads; each
 * selection updates the path and its preview together. OK runs in three stages that must keep
 * their order: planNewSet checks the input, NewSetScreens makes the pictures ready, and makeNewSet
 * writes the set. A refusal or failure that leaves no set made keeps the window open for another
 * try.
 */
#include "dialogs/frmNewSet.h"

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/PictureTypes.h"
#include "dialogs/ReportedPicture.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/ShowFailure.h"
#include "dialogs/frmViewLogo.h"
#include "imaging/NewSetScreens.h"
#include "library/ScreenSlots.h"
#include "library/commands/NewSet.h"
#include "platform/fs/ShownFile.h"
#include "platform/toolkit/TileBackground.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

// The length is passed along because a string_view need not end in a null byte.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

frmNewSet::frmNewSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmNewSet"));
    setWindowTitle(QStringLiteral("New Logo Set"));
    setWindowIcon(programWindowIcon());
    setFont(classicDialogFont());
    useDesignColours(*this);
    resize(twips(8265), twips(2490));
    // The order matters: connectHandlers and Form_Load both use the controls that buildControls
    // creates.
    buildControls();
    connectHandlers();
    Form_Load();
}

void frmNewSet::buildControls() {
    lblLogoSet = new QLabel(QStringLiteral("Logo Set Name"), this);
    lblLogoSet->setFont(headingFont());
    lblLogoSet->move(twipsPoint(120, 120));
    lblLogoSet->adjustSize();

    txtSetName = new QLineEdit(this);
    txtSetName->setObjectName(QStringLiteral("txtSetName"));
    txtSetName->setGeometry(twipsRect(120, 600, 3015, 375));

    lblGroupName = new QLabel(this);
    // A sunken single border, drawn in the frame's own shades rather than the heading colour.
    lblGroupName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblGroupName->setLineWidth(1);
    lblGroupName->setGeometry(twipsRect(120, 1080, 3015, 255));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twipsRect(120, 1680, 1215, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(twipsRect(1920, 1680, 1215, 375));

    // Left edges in twips, one per slot. Within each row the slots are 1680 apart, which is 112
    // pixels at 96 dots per inch. The control arrays in the class hold three entries, so
    // kSlotCount must not grow without them.
    constexpr std::array<int, kSlotCount> selectLeft{3480, 5160, 6840};
    constexpr std::array<int, kSlotCount> boxLeft{3360, 5040, 6720};
    constexpr std::array<int, kSlotCount> captionLeft{3720, 5400, 7080};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        cmdSelectLogos[slot] = new QPushButton(QStringLiteral("Select..."), this);
        cmdSelectLogos[slot]->setGeometry(twipsRect(selectLeft[slot], 120, 1215, 375));
    }
    // A loop of its own keeps the three Select buttons next to each other in Qt's default tab
    // order, which is the order of creation.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        imgNewLogos[slot] = new ImageBox(this);
        imgNewLogos[slot]->setGeometry(twipsRect(boxLeft[slot], 600, 1455, 1455));
        lblNewLogos[slot] = new QLabel(text(kScreenSlots[slot].caption), this);
        lblNewLogos[slot]->setAlignment(Qt::AlignHCenter);
        lblNewLogos[slot]->move(twipsPoint(captionLeft[slot], 2160));
        lblNewLogos[slot]->adjustSize();
    }

    picBackground = new QLabel(this);
    // Hidden explicitly, because a child widget otherwise appears together with its parent.
    // paintEvent takes the pixmap from it.
    picBackground->hide();
}

void frmNewSet::connectHandlers() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // The slot is captured by value, since the loop variable is gone by the time a signal
        // arrives.
        connect(cmdSelectLogos[slot], &QPushButton::clicked, this, [this, slot] { cmdSelectLogos_Click(slot); });
        connect(imgNewLogos[slot], &ImageBox::doubleClicked, this, [this, slot] { imgNewLogos_DblClick(slot); });
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmNewSet::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewSet::cmdCancel_Click);
}

// Returns a reference into values_, so assigning to the result changes what cmdOK_Click reads.
// Slots run from 0 to 2; a number other than 0 or 1 ends at ChosenLogosFile.
std::string& frmNewSet::chosenFile(int slot) {
    return slot == 0 ? values_.ChosenLogoFile : slot == 1 ? values_.ChosenLogowFile : values_.ChosenLogosFile;
}

void frmNewSet::Form_Load() {
    // The paths are kept outside the window and may still hold an earlier choice. Left there, OK
    // would use files that no preview shows.
    for (int slot = 0; slot < kSlotCount; ++slot) chosenFile(slot).clear();

    const SavedAppearance saved = readSavedAppearance(fs_, values_.IniPath);
    // Each part of the saved appearance is optional; one that is absent leaves the look the
    // constructor gave.
    if (saved.background) setBackgroundColour(*this, *saved.background);
    if (!saved.image.isNull()) picBackground->setPixmap(saved.image);
    if (saved.headings) {
        setTextColour(*lblLogoSet, *saved.headings);
        setTextColour(*lblGroupName, *saved.headings);
    }
    if (saved.labels)
        for (QLabel* caption : lblNewLogos) setTextColour(*caption, *saved.labels);

    // A group keeps its key; the root, a set's key or nothing selected all mean the root.
    std::string& target = values_.TargetGroup;
    // Written back through the reference, so that cmdOK_Click plans with the same target that the
    // label shows.
    target = newSetTarget(fs_, values_.LibraryRoot, target);

    // The Default set has a fixed name. The field is locked but still holds the text, which
    // cmdOK_Click reads as it would a typed name.
    if (target == "Default") {
        setWindowTitle(QStringLiteral("Create your Default Set"));
        lblGroupName->setText(QStringLiteral("Default Set"));
        txtSetName->setText(QStringLiteral("Default"));
        txtSetName->setEnabled(false);
    } else if (target == "First" || target.empty()) {
        // Empty only when the library root itself holds a group.txt.
        lblGroupName->setText(QStringLiteral("Group:  Vistrel Sets"));
    } else {
        // The closing separator is cut off, so the key "Cars/" shows as "Group:  Cars". The branch
        // above has taken the empty target, so size() - 1 cannot wrap round.
        lblGroupName->setText(QStringLiteral("Group:  ") + text(target.substr(0, target.size() - 1)));
    }
}

void frmNewSet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    TileBackground(*this, *this, picBackground->pixmap());
}

void frmNewSet::cmdSelectLogos_Click(int index) {
    FileOpenRequest request;
    request.title = text(kScreenSlots[index].dialogTitle);
    request.filter = newSetFileTypes();
    request.flags = FileMustExist | NoChangeDir | HideReadOnly;
    const std::optional<QString> chosen = dialogs_.openFile(request);

    // A cancel empties the slot. A file that is no picture is reported and
    // leaves the slot empty too, so the preview and the chosen file agree.
    std::string file = chosen ? chosen->toStdString() : std::string();
    QImage picture;
    if (!file.empty()) picture = loadPictureOrReport(fs_, dialogs_, file);
    // One test covers both a cancel and an unreadable file, as each leaves picture null.
    if (picture.isNull()) file.clear();
    imgNewLogos[index]->setPicture(picture);
    chosenFile(index) = file;
}

void frmNewSet::imgNewLogos_DblClick(int index) {
    // A preview and its path are set together, so past this line the slot has a file to read.
    if (!imgNewLogos[index]->showsPicture()) return;
    // Read again from the file: the viewer shows it as it is on disk now.
    showFullSize(loadScreenOrReport(fs_, dialogs_, chosenFile(index)), dialogs_, this);
}

void frmNewSet::refuse(const QString& message) {
    dialogs_.message({message, QStringLiteral("Saving Screen Sets"), MessageButtons::OK, MessageIcon::Information});
}

void frmNewSet::cmdOK_Click() {
    const std::string name = txtSetName->text().toStdString();
    // The paths go in by slot order, because chosen is indexed by slot further down.
    const ChosenScreens chosen{values_.ChosenLogoFile, values_.ChosenLogowFile, values_.ChosenLogosFile};
    const NewSetPlan plan = planNewSet(fs_, values_.LibraryRoot, name, values_.TargetGroup, chosen);
    if (plan.check != NewSetCheck::Ready) {
        // This outcome is passed over without a message, and the window stays open.
        if (plan.check == NewSetCheck::Nothing) return;
        refuse(text(newSetRefusal(plan.check)));
        // After the message the focus goes to the control where the problem can be put right. A
        // taken name is cleared, while an unusable one is kept and selected so that it can be
        // edited.
        switch (plan.check) {
            case NewSetCheck::NoScreen:
                txtSetName->clear();
                cmdSelectLogos[0]->setFocus();
                break;
            case NewSetCheck::NameTaken:
                txtSetName->clear();
                txtSetName->setFocus();
                break;
            case NewSetCheck::UnusableName:
                txtSetName->selectAll();
                txtSetName->setFocus();
                break;
            case NewSetCheck::NotAllThree:
                cmdSelectLogos[0]->setFocus();
                break;
            default:
                break;
        }
        return;
    }
    // A picture Windows cannot show is converted first, as the command line's new-set does.
    imaging::NewSetScreens screens(fs_, values_.LibraryRoot);
    int failedSlot = 0;
    std::string error;
    // failedSlot and error are read only when nothing comes back. The screens object has to last
    // until after makeNewSet, because converted() is asked for the message at the end.
    const auto prepared = screens.prepare(chosen, true, failedSlot, error);
    if (!prepared) {
        showFailure(dialogs_, {"The screen " + fs::knownPath(fs_, chosen[failedSlot]) + " could not be made ready; nothing was made.",
                               {error}});
        return;
    }
    const NewSetResult result = makeNewSet(fs_, values_.LibraryRoot, plan, *prepared);
    // Shown before the result is judged, so failures are reported whether or not the set was made.
    showFailures(dialogs_, result.failures);
    if (!result.made) return;
    QStringList converted;
    // Lists the files the user chose, not the prepared ones, so the names are familiar.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (screens.converted()[slot]) converted << QStringLiteral("  ") + QString::fromStdString(fs::shownFile(fs_, chosen[slot]));
    // The wording follows the count: one converted file gives "this picture" and "a screen", two
    // give the plurals. All the texts go in through a single arg call, so a file name that
    // contains something like %4 is not taken for a place marker.
    if (!converted.isEmpty())
        dialogs_.message({QStringLiteral("Windows cannot show %1 as %2:\n%3\n%4 converted into %5 Windows can show "
                                         "(320 x 400 pixels, 256 colours).")
                              .arg(converted.size() == 1 ? "this picture" : "these pictures",
                                   converted.size() == 1 ? "it is" : "they are", converted.join(QLatin1Char('\n')),
                                   converted.size() == 1 ? "It was" : "They were",
                                   converted.size() == 1 ? "a screen" : "screens"),
                          QStringLiteral("Saving Screen Sets"), MessageButtons::OK, MessageIcon::Information});
    accept();
}

void frmNewSet::cmdCancel_Click() { reject(); }

}  // namespace vistrel
