#include "dialogs/frmNewGroup.h"

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/NewFolderName.h"
#include "dialogs/SavedAppearance.h"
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
    const SavedAppearance saved = readSavedAppearance(fs_, values_.IniPath);
    if (saved.background) setBackgroundColour(*this, *saved.background);
    if (!saved.image.isNull()) picBackground->setPixmap(saved.image);
    if (saved.headings) setTextColour(*lblLogoGroup, *saved.headings);
}

void frmNewGroup::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    TileBackground(*this, *this, picBackground->pixmap());
}

void frmNewGroup::txtGroupName_Change() { cmdOK->setEnabled(!txtGroupName->text().isEmpty()); }

void frmNewGroup::reportFailure(const QString& what, const fs::Error& error) {
    dialogs_.message(failureMessage(what + QStringLiteral("\n\n") + QString::fromStdString(error.message())));
}

void frmNewGroup::cmdOK_Click() {
    const std::string name = txtGroupName->text().toStdString();
    if (name.empty()) return;
    const QString title = QStringLiteral("Saving Screen Sets");

    // A wildcard in the name matches as one, so "*" finds any entry.
    if (fs_.exists(values_.LibraryRoot + name, fs::Filter::Folders)) {
        dialogs_.message({QStringLiteral("That set name already exists."), title, MessageButtons::OK,
                          MessageIcon::Information});
        txtGroupName->clear();
        txtGroupName->setFocus();
        return;
    }
    if (!isPlainFolderName(name)) {
        dialogs_.message({unusableNameText(QStringLiteral("group")), title, MessageButtons::OK, MessageIcon::Information});
        txtGroupName->selectAll();
        txtGroupName->setFocus();
        return;
    }

    const std::string folder = values_.LibraryRoot + name;
    if (auto made = fs_.makeFolder(folder); !made) {
        reportFailure(QStringLiteral("The group %1 could not be made.").arg(QString::fromStdString(folder)), made.error());
        return;
    }
    if (auto marked = fs_.createEmpty(folder + "\\group.txt"); !marked) {
        // Without its marker the folder would show as an empty set: take it back.
        QString details = QString::fromStdString(marked.error().message());
        QString what = QStringLiteral("The group %1 could not be made").arg(QString::fromStdString(folder));
        if (auto removed = fs_.removeFolder(folder); removed) {
            what += QStringLiteral(".");
        } else {
            what += QStringLiteral("; its folder is left behind without its group.txt.");
            details += QStringLiteral("\n") + QString::fromStdString(removed.error().message());
        }
        dialogs_.message(failureMessage(what + QStringLiteral("\n\n") + details));
        return;
    }
    accept();
}

void frmNewGroup::cmdCancel_Click() { reject(); }

}  // namespace vistrel
