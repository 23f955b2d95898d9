/*
 * Lets the user pick a group from a tree and moves the set named by TargetGroup into it. The
 * constructor builds the controls and has Form_Load fill the tree from the library list; choosing
 * a node then records its key in chosenKey_, which cmdSelect_Click hands to moveSet. Whether the
 * set can be moved is asked twice, by exec before the window opens and again on Select, so
 * TargetGroup must be set before exec is called.
 */
#include "dialogs/frmMoveSet.h"

#include <QFont>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "dialogs/ShowFailure.h"
#include "library/commands/MoveSet.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmMoveSet::frmMoveSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmMoveSet"));
    setWindowTitle(QStringLiteral("Move sET"));
    setWindowIcon(programWindowIcon());
    // A fixed single border with no maximize button, in the window system's own colours.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QFont dialogFont(QStringLiteral("MS Sans Serif"), 8);
    dialogFont.setStyleHint(QFont::SansSerif);
    setFont(dialogFont);
    // In twips, 1440 to the inch: at 96 dots per inch 2895 is 193 pixels and 3255 is 217.
    setFixedSize(twips(2895), twips(3255));

    lblMoveSet = new QLabel(QStringLiteral("Move the current Set to:"), this);
    lblMoveSet->setObjectName(QStringLiteral("lblMoveSet"));
    lblMoveSet->setGeometry(twipsRect(240, 120, 2535, 285));
    QFont heading(QStringLiteral("Times New Roman"), 12);
    heading.setBold(true);
    heading.setStyleHint(QFont::Serif);
    lblMoveSet->setFont(heading);

    // The root's picture, then a group's.
    TreeView1 = new NodeTree({programIcon(16), groupIcon(16)}, this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(twipsRect(120, 480, 2655, 2175));
    TreeView1->setIconSize(QSize(16, 16));

    cmdSelect = new QPushButton(QStringLiteral("Select"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setGeometry(twipsRect(120, 2760, 1215, 375));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsRect(1560, 2760, 1215, 375));

    // A click, or a key that moves the highlight, chooses the node.
    connect(TreeView1, &NodeTree::nodeChosen, this, &frmMoveSet::TreeView1_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmMoveSet::cmdSelect_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMoveSet::cmdCancel_Click);

    // Comes last because it uses cmdSelect and TreeView1.
    Form_Load();
}

void frmMoveSet::Form_Load() {
    cmdSelect->setEnabled(false);
    NodeTable table;
    const std::uint32_t root = table.add(NodeTable::kTop, {"First"}, 5, 14, 0, "Vistrel Groups");
    for (const std::string& entry : values_.SetList) {
        // The groups that the last rebuild's scan found, in list order; only
        // their markers are looked up again, in case one has gone since.
        if (!values_.SetGroups.count(entry)) continue;
        if (!fs_.exists(values_.LibraryRoot + entry + "group.txt", fs::Filter::Normal)) continue;
        // The caption is a slice of the key that drops its closing separator: "Cars/" has 5
        // characters, so start 0 and length 4 give "Cars".
        table.add(root, {entry}, 0, entry.size() - 1, 1);
    }
    TreeView1->nodes().replace(std::move(table));
}

void frmMoveSet::TreeView1_Click() {
    const QModelIndex node = TreeView1->currentIndex();
    if (!node.isValid()) return;
    chosenKey_ = TreeView1->currentKey();
    ChosenGroup = node.data().toString().toStdString();
    // The root is told by its key, so that a group named like it can be chosen.
    if (chosenKey_ != "First") cmdSelect->setEnabled(true);
}

QString frmMoveSet::refusal() const {
    return shownText(moveSetRefusal(fs_, values_.LibraryRoot, values_.TargetGroup));
}

int frmMoveSet::exec() {
    // Rejected is also what Cancel gives, so a caller sees a refusal as a window closed without a
    // move.
    if (const QString why = refusal(); !why.isEmpty()) {
        dialogs_.message(failureMessage(why));
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmMoveSet::cmdSelect_Click() {
    // Select stays enabled when the highlight goes from a group back to the root, so the root is
    // turned away here.
    if (chosenKey_.empty() || chosenKey_ == "First") return;
    if (const QString why = refusal(); !why.isEmpty()) {
        dialogs_.message(failureMessage(why));
        reject();
        return;
    }
    // The window stays open after a clash, so that another group can be chosen.
    if (const auto clash = moveSetNameClash(fs_, values_.LibraryRoot, values_.TargetGroup, chosenKey_)) {
        showFailure(dialogs_, *clash);
        return;
    }
    // A failure is shown and the window still closes with Accepted, which therefore tells the
    // caller that a move was tried, not that it succeeded.
    if (const auto failure = moveSet(fs_, values_.LibraryRoot, values_.TargetGroup, chosenKey_))
        showFailure(dialogs_, *failure);
    accept();
}

void frmMoveSet::cmdCancel_Click() { reject(); }

}  // namespace vistrel
