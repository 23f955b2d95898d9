#include "dialogs/frmMoveSet.h"

#include <QFont>

#include "assets/icons/IconArt.h"
#include "dialogs/DialogLook.h"
#include "library/SetFolders.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

namespace {

constexpr int kKeyRole = Qt::UserRole;

QTreeWidgetItem* makeNode(const std::string& key, const std::string& text, const QPixmap& picture) {
    auto* node = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
    // The key keeps the folder name's bytes as stored, whether or not they are UTF-8.
    node->setData(0, kKeyRole, QByteArray::fromStdString(key));
    node->setIcon(0, picture);
    return node;
}

}  // namespace

frmMoveSet::frmMoveSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmMoveSet"));
    setWindowTitle(QStringLiteral("Move sET"));
    setWindowIcon(programWindowIcon());
    // A fixed single border with no maximize button. The saved appearance is
    // not applied here; the design colours are, as in every window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    useDesignColours(*this);
    QFont dialogFont(QStringLiteral("MS Sans Serif"), 8);
    dialogFont.setStyleHint(QFont::SansSerif);
    setFont(dialogFont);
    setFixedSize(twips(2895), twips(3255));

    lblMoveSet = new QLabel(QStringLiteral("Move the current Set to:"), this);
    lblMoveSet->setObjectName(QStringLiteral("lblMoveSet"));
    lblMoveSet->setGeometry(twipsRect(240, 120, 2535, 285));
    QFont heading(QStringLiteral("Times New Roman"), 12);
    heading.setBold(true);
    heading.setStyleHint(QFont::Serif);
    lblMoveSet->setFont(heading);

    TreeView1 = new NodeTree(this);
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

    Form_Load();
}

void frmMoveSet::Form_Load() {
    cmdSelect->setEnabled(false);
    TreeView1->clear();
    QTreeWidgetItem* root = makeNode("First", "Vistrel Groups", programIcon(16));
    const QPixmap groupPicture = groupIcon(16);
    for (const std::string& entry : values_.SetList) {
        // The groups that the last rebuild's scan found, in list order; only
        // their markers are looked up again, in case one has gone since.
        if (!values_.SetGroups.count(entry)) continue;
        if (!fs_.exists(values_.LibraryRoot + entry + "group.txt", fs::Filter::Normal)) continue;
        root->addChild(makeNode(entry, entry.substr(0, entry.size() - 1), groupPicture));
    }
    TreeView1->addTopLevelItem(root);
    root->setExpanded(false);
}

void frmMoveSet::TreeView1_Click() {
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node) return;
    chosenKey_ = node->data(0, kKeyRole).toByteArray().toStdString();
    ChosenGroup = node->text(0).toStdString();
    // The root is told by its key, so that a group named like it can be chosen.
    if (chosenKey_ != "First") cmdSelect->setEnabled(true);
}

QString frmMoveSet::refusal() const {
    const std::string& key = values_.TargetGroup;
    if (key == "Originals\\") return QStringLiteral("Your Originals set cannot be moved into a group.");
    if (key == "Default\\" || key == "Default") return QStringLiteral("Your Default set cannot be moved into a group.");
    if (key.empty() || key == "First" || key.back() != '\\')
        return QStringLiteral("Click the set you want to move in the tree first.");
    const std::string folder = values_.LibraryRoot + key;
    auto attributes = fs_.attributes(folderPath(folder));
    if (!attributes || !attributes->folder)
        return QStringLiteral("The set %1 is no longer in the library.").arg(QString::fromStdString(folderPath(folder)));
    if (fs_.exists(folder + "group.txt", fs::Filter::Normal))
        return QStringLiteral("A group cannot be put into another group.");
    return {};
}

int frmMoveSet::exec() {
    if (const QString why = refusal(); !why.isEmpty()) {
        dialogs_.message(failureMessage(why));
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmMoveSet::cmdSelect_Click() {
    if (chosenKey_.empty() || chosenKey_ == "First") return;
    if (const QString why = refusal(); !why.isEmpty()) {
        dialogs_.message(failureMessage(why));
        reject();
        return;
    }
    // A set inside a group moves by its own folder name.
    const std::string source = folderPath(values_.LibraryRoot + values_.TargetGroup);
    const std::string name = source.substr(source.rfind('\\') + 1);
    const std::string target = values_.LibraryRoot + chosenKey_ + name;
    if (nameTaken(fs_, target)) {
        dialogs_.message(failureMessage(QStringLiteral("The group %1 already holds a set or file named %2. "
                                                       "Nothing was moved.")
                                            .arg(QString::fromStdString(ChosenGroup), QString::fromStdString(name))));
        return;
    }
    Problems problems;
    const bool moved = moveSetFolder(fs_, source, target, problems);
    if (!problems.empty()) {
        QString text = moved ? QStringLiteral("The set was moved, but not completely.\n")
                             : QStringLiteral("The set could not be moved.\n");
        for (const std::string& line : problems) text += QStringLiteral("\n") + QString::fromStdString(line);
        dialogs_.message(failureMessage(text));
    }
    accept();
}

void frmMoveSet::cmdCancel_Click() { reject(); }

}  // namespace vistrel
