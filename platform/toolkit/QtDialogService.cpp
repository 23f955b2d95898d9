#include "platform/toolkit/QtDialogService.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>

namespace vistrel {

MessageAnswer QtDialogService::message(const MessageRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    // A lone carriage return breaks the line on Windows; Qt wants a line feed.
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setWindowTitle(request.title);
    switch (request.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    }
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::OK;
}

QStringList qtNameFilters(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

void setUpFileDialog(QFileDialog& dialog, const FileOpenRequest& request, const fs::FileSystem& fs) {
    // Qt's dialog never changes the working directory, so the "leave the
    // current directory" flag needs nothing more.
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((request.flags & FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Our descriptions already name their patterns ("JPEG (*.jpg)"): Qt's
    // own "(patterns)" after them would show every pattern twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtNameFilters(request.filter));
    if (auto host = fs.hostPath(request.initDir.toStdString()); host)
        dialog.setDirectory(QString::fromStdString(host->string()));
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
}

std::optional<QString> QtDialogService::openFile(const FileOpenRequest& request) {
    QFileDialog dialog(QApplication::activeWindow());
    setUpFileDialog(dialog, request, fs_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::string windows = fs_.windowsPath(dialog.selectedFiles().first().toStdString());
    if (windows.empty()) return std::nullopt;
    return QString::fromStdString(windows);
}

namespace {

// Qt's file dialog takes files only; this one takes a folder too: "Import"
// with folders or files selected takes them, and a double-click still opens
// a folder.
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const QStringList chosen = selectedFiles();
        const bool allThere = !chosen.isEmpty() && std::all_of(chosen.begin(), chosen.end(), [](const QString& path) {
            std::error_code ec;
            return std::filesystem::exists(path.toStdString(), ec);
        });
        // A folder typed or selected alone would be entered by QFileDialog; here it is taken.
        if (allThere) QDialog::accept();
        else QFileDialog::accept();
    }
};

}  // namespace

std::vector<std::filesystem::path> QtDialogService::chooseImports(const FileOpenRequest& request) {
    FilesAndFoldersDialog dialog(QApplication::activeWindow());
    setUpFileDialog(dialog, request, fs_);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    std::vector<std::filesystem::path> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles()) chosen.emplace_back(file.toStdString());
    return chosen;
}

std::optional<unsigned> QtDialogService::chooseColour(unsigned initial) {
    QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
    if (!chosen.isValid()) return std::nullopt;
    return unsigned(chosen.red()) + 256u * unsigned(chosen.green()) + 65536u * unsigned(chosen.blue());
}

}  // namespace vistrel
