#include "dialogs/frmNewSet.h"

#include <algorithm>
#include <optional>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/NewFolderName.h"
#include "dialogs/ReportedPicture.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/frmViewLogo.h"
#include "library/Links.h"
#include "library/ScreenSlots.h"
#include "platform/toolkit/TileBackground.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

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

    constexpr std::array<int, kSlotCount> selectLeft{3480, 5160, 6840};
    constexpr std::array<int, kSlotCount> boxLeft{3360, 5040, 6720};
    constexpr std::array<int, kSlotCount> captionLeft{3720, 5400, 7080};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        cmdSelectLogos[slot] = new QPushButton(QStringLiteral("Select..."), this);
        cmdSelectLogos[slot]->setGeometry(twipsRect(selectLeft[slot], 120, 1215, 375));
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        imgNewLogos[slot] = new ImageBox(this);
        imgNewLogos[slot]->setGeometry(twipsRect(boxLeft[slot], 600, 1455, 1455));
        lblNewLogos[slot] = new QLabel(text(kScreenSlots[slot].caption), this);
        lblNewLogos[slot]->setAlignment(Qt::AlignHCenter);
        lblNewLogos[slot]->move(twipsPoint(captionLeft[slot], 2160));
        lblNewLogos[slot]->adjustSize();
    }

    picBackground = new QLabel(this);
    picBackground->hide();
}

void frmNewSet::connectHandlers() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        connect(cmdSelectLogos[slot], &QPushButton::clicked, this, [this, slot] { cmdSelectLogos_Click(slot); });
        connect(imgNewLogos[slot], &ImageBox::doubleClicked, this, [this, slot] { imgNewLogos_DblClick(slot); });
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmNewSet::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewSet::cmdCancel_Click);
}

std::string& frmNewSet::chosenFile(int slot) {
    return slot == 0 ? values_.ChosenLogoFile : slot == 1 ? values_.ChosenLogowFile : values_.ChosenLogosFile;
}

void frmNewSet::Form_Load() {
    for (int slot = 0; slot < kSlotCount; ++slot) chosenFile(slot).clear();

    const SavedAppearance saved = readSavedAppearance(fs_, values_.IniPath);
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
    if (target != "Default" && !fs_.exists(values_.LibraryRoot + target + "\\group.txt", fs::Filter::Normal))
        target = "First";

    if (target == "Default") {
        setWindowTitle(QStringLiteral("Create your Default Set"));
        lblGroupName->setText(QStringLiteral("Default Set"));
        txtSetName->setText(QStringLiteral("Default"));
        txtSetName->setEnabled(false);
    } else if (target == "First" || target.empty()) {
        // Empty only when the library root itself holds a group.txt.
        lblGroupName->setText(QStringLiteral("Group:  Vistrel Sets"));
    } else {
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
    request.filter = QStringLiteral(
        "System Files (*.sys)|*.sys|Bitmaps (*.bmp)|*.bmp|All Selectable Images (*.sys,*.bmp)|*.sys;*.bmp");
    request.flags = FileMustExist | NoChangeDir | HideReadOnly;
    const std::optional<QString> chosen = dialogs_.openFile(request);

    // A cancel empties the slot. A file that is no picture is reported and
    // leaves the slot empty too, so the preview and the chosen file agree.
    std::string file = chosen ? chosen->toStdString() : std::string();
    QImage picture;
    if (!file.empty()) picture = loadPictureOrReport(fs_, dialogs_, file);
    if (picture.isNull()) file.clear();
    imgNewLogos[index]->setPicture(picture);
    chosenFile(index) = file;
}

void frmNewSet::imgNewLogos_DblClick(int index) {
    if (!imgNewLogos[index]->showsPicture()) return;
    // Read again from the file: the viewer shows it as it is on disk now.
    showFullSize(loadScreenOrReport(fs_, dialogs_, chosenFile(index)), dialogs_, this);
}

void frmNewSet::refuse(const QString& message) {
    dialogs_.message({message, QStringLiteral("Saving Screen Sets"), MessageButtons::OK, MessageIcon::Information});
}

void frmNewSet::reportFailure(const QString& what, const fs::Error& error) {
    dialogs_.message(failureMessage(what + QStringLiteral("\n\n") + text(error.message())));
}

void frmNewSet::cmdOK_Click() {
    const std::string name = txtSetName->text().toStdString();
    const auto filled = [](const ImageBox* preview) { return preview->showsPicture(); };
    const bool anyFilled = std::any_of(imgNewLogos.begin(), imgNewLogos.end(), filled);
    const bool allFilled = std::all_of(imgNewLogos.begin(), imgNewLogos.end(), filled);
    const std::string& target = values_.TargetGroup;
    const bool rootTarget = target == "First" || target.empty();
    const auto refuseName = [this](const QString& message) {
        refuse(message);
        txtSetName->clear();
        txtSetName->setFocus();
    };

    if (name.empty()) {
        if (anyFilled) refuse(QStringLiteral("You must specify a filename."));
        return;
    }

    std::string folder;
    bool mayExist = false;
    if (name != "Default") {
        if (!anyFilled) {
            refuse(QStringLiteral("You must choose at least one screen to make a set."));
            txtSetName->clear();
            cmdSelectLogos[0]->setFocus();
            return;
        }
        // The root is asked whatever the target; a wildcard in the name matches as one.
        if (fs_.exists(values_.LibraryRoot + name, fs::Filter::Folders)) {
            refuseName(QStringLiteral("That set name already exists."));
            return;
        }
        if (!isPlainFolderName(name)) {
            refuse(unusableNameText(QStringLiteral("set")));
            txtSetName->selectAll();
            txtSetName->setFocus();
            return;
        }
        folder = rootTarget ? name : target == "Default" ? std::string("Default") : target + name;
        // A set of that name inside the group is never merged into.
        if (!rootTarget && fs_.exists(values_.LibraryRoot + folder, fs::Filter::Folders)) {
            refuseName(QStringLiteral("That set name already exists."));
            return;
        }
    } else {
        if (!allFilled) {
            refuse(QStringLiteral("You must have all three screens to create a Default set."));
            cmdSelectLogos[0]->setFocus();
            return;
        }
        // An existing Default set is replaced, not refused.
        folder = rootTarget || target == "Default" ? std::string("Default") : target + "Default";
        mayExist = true;
    }

    if (makeSet(folder, mayExist)) accept();
}

bool frmNewSet::makeSet(const std::string& folder, bool mayExist) {
    // A chosen file that has gone since it was chosen stops everything before
    // an existing set is touched.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string& source = chosenFile(slot);
        if (source.empty()) continue;
        if (auto found = fs_.attributes(source); !found) {
            reportFailure(QStringLiteral("The chosen screen %1 could not be found; nothing was made.").arg(text(source)),
                          found.error());
            return false;
        }
    }

    const std::string folderPath = values_.LibraryRoot + folder;
    // Nothing is written through a link: not into a linked group or set, not over a linked screen.
    std::vector<std::string> written{folderPath};
    for (const ScreenSlot& slot : kScreenSlots) written.push_back(folderPath + "\\" + std::string(slot.fileName));
    for (const std::string& path : written) {
        const std::string link = linkOnTheWay(fs_, path);
        if (link.empty()) continue;
        dialogs_.message(failureMessage(QStringLiteral("The set %1 could not be made.\n\n%2")
                                            .arg(text(folderPath), text(linkLeftAlone(fs_, link)))));
        return false;
    }
    bool madeFolder = false;
    if (!mayExist || !fs_.exists(folderPath, fs::Filter::Folders)) {
        if (auto made = fs_.makeFolder(folderPath); !made) {
            reportFailure(QStringLiteral("The set %1 could not be made.").arg(text(folderPath)), made.error());
            return false;
        }
        madeFolder = true;
    }

    std::vector<std::string> copied;
    const std::optional<CopyFailure> failure = copyChosenFiles(folderPath, copied);
    if (!failure) return true;

    QString what = failure->source.empty()
                       ? QStringLiteral("The screens could not be copied into %1").arg(text(folderPath))
                       : QStringLiteral("The screen %1 could not be copied into %2")
                             .arg(text(failure->source), text(folderPath));
    QString details = text(failure->error.message());
    if (madeFolder) {
        // Take back the new folder, so that trying again finds no half-made set.
        for (const std::string& name : copied) (void)fs_.remove(folderPath + "\\" + name);
        if (auto removed = fs_.removeFolder(folderPath); removed) {
            what += QStringLiteral("; nothing was made.");
        } else {
            what += QStringLiteral(", which is left incomplete.");
            details += QStringLiteral("\n") + text(removed.error().message());
        }
    } else {
        what += copied.empty() ? QStringLiteral("; nothing was changed.") : QStringLiteral(", which is left incomplete.");
    }
    dialogs_.message(failureMessage(what + QStringLiteral("\n\n") + details));
    return false;
}

std::optional<frmNewSet::CopyFailure> frmNewSet::copyChosenFiles(const std::string& folderPath,
                                                                 std::vector<std::string>& copied) {
    std::optional<CopyFailure> failure;
    // The copies are made from inside the set's folder; the library root is
    // the current directory again afterwards, whatever happened.
    if (auto entered = fs_.setCurrentDirectory(folderPath); !entered) {
        failure = CopyFailure{"", entered.error()};
    } else {
        for (int slot = 0; slot < kSlotCount && !failure; ++slot) {
            const std::string& source = chosenFile(slot);
            if (source.empty()) continue;
            const std::string target(kScreenSlots[slot].fileName);
            if (auto done = fs_.copy(source, target); !done)
                failure = CopyFailure{source, done.error()};
            else
                copied.push_back(target);
        }
    }
    if (auto back = fs_.setCurrentDirectory(values_.LibraryRoot); !back)
        reportFailure(QStringLiteral("The current folder could not be set back to %1.").arg(text(values_.LibraryRoot)),
                      back.error());
    return failure;
}

void frmNewSet::cmdCancel_Click() { reject(); }

}  // namespace vistrel
