/*
 * Asks for a group name and makes a new group in the library root. The constructor builds the
 * controls, connects them and only then runs Form_Load, which reads the saved appearance and
 * writes into those controls. Typing switches OK on and off; pressing it sends the name through
 * checkNewGroup and, when that says Ready, through makeNewGroup. The window closes as accepted
 * only after the group is made, so a refusal or failure leaves it open for another try.
 */
#include "dialogs/frmNewGroup.h"

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/SavedAppearance.h"
#include "dialogs/ShowFailure.h"
#include "library/commands/FolderName.h"
#include "library/commands/NewGroup.h"
#include "platform/toolkit/TileBackground.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmNewGroup::frmNewGroup(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmNewGroup"));
    setWindowTitle(QStringLiteral("New Logo Group"));
    setWindowIcon(programWindowIcon());
    setFont(classicDialogFont());
    useDesignColours(*this);
    resize(twips(3225), twips(1785));

    lblLogoGroup = new QLabel(QStringLiteral("New Group Name"), this);
    lblLogoGroup->setFont(headingFont());
    lblLogoGroup->move(twipsPoint(120, 120));
    lblLogoGroup->adjustSize();

    txtGroupName = new QLineEdit(this);
    txtGroupName->setObjectName(QStringLiteral("txtGroupName"));
    txtGroupName->setGeometry(twipsRect(120, 600, 3015, 375));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twipsRect(120, 1320, 1215, 375));
    // The name field starts empty and textChanged is not sent for that, so OK has to be switched
    // off by hand here.
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(twipsRect(1920, 1320, 1215, 375));

    picBackground = new QLabel(this);
    picBackground->setGeometry(twipsRect(2520, 1080, 135, 135));
    picBackground->hide();

    connect(txtGroupName, &QLineEdit::textChanged, this, &frmNewGroup::txtGroupName_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmNewGroup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewGroup::cmdCancel_Click);
    Form_Load();
}

void frmNewGroup::Form_Load() {
    // Each part of the appearance is applied only if it was saved; otherwise the design colours
    // set in the constructor stay.
    const SavedAppearance saved = readSavedAppearance(fs_, values_.IniPath);
    if (saved.background) setBackgroundColour(*this, *saved.background);
    if (!saved.image.isNull()) picBackground->setPixmap(saved.image);
    if (saved.headings) setTextColour(*lblLogoGroup, *saved.headings);
}

void frmNewGroup::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    TileBackground(*this, *this, picBackground->pixmap());
}

// Only an empty field blocks OK. A name of spaces still enables it, so judging the name is left to
// checkNewGroup.
void frmNewGroup::txtGroupName_Change() { cmdOK->setEnabled(!txtGroupName->text().isEmpty()); }

void frmNewGroup::cmdOK_Click() {
    const std::string name = txtGroupName->text().toStdString();
    const NewGroupCheck check = checkNewGroup(fs_, values_.LibraryRoot, name);
    // Nothing ends the click without a message and leaves the window as it was.
    if (check == NewGroupCheck::Nothing) return;
    if (check != NewGroupCheck::Ready) {
        dialogs_.message({QString::fromStdString(newGroupRefusal(check)), QString::fromUtf8(kSavingScreenSets),
                          MessageButtons::OK, MessageIcon::Information});
        // Clearing a taken name also fires textChanged, which disables OK until something new is
        // typed. Any other refused name stays, selected, so that it can be corrected or typed
        // over.
        if (check == NewGroupCheck::NameTaken)
            txtGroupName->clear();
        else
            txtGroupName->selectAll();
        txtGroupName->setFocus();
        return;
    }
    if (const auto failure = makeNewGroup(fs_, values_.LibraryRoot, name)) {
        showFailure(dialogs_, *failure);
        return;
    }
    accept();
}

void frmNewGroup::cmdCancel_Click() { reject(); }

}  // namespace vistrel
