#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

// The real dialogs, owned by the active window of the program.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(const fs::FileSystem& fs) : fs_(fs) {}

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> openFile(const FileOpenRequest& request) override;
    std::optional<unsigned> chooseColour(unsigned initial) override;
    std::vector<std::filesystem::path> chooseImports(const FileOpenRequest& request) override;

private:
    const fs::FileSystem& fs_;
};

// "JPEG (*.jpg)|*.jpg|GIF (*.gif)|*.gif" as Qt's name filters.
QStringList qtNameFilters(const QString& filter);

// Sets up dialog as the request asks: title, start folder, file name and
// filters, each filter shown by the description the request gives.
void setUpFileDialog(QFileDialog& dialog, const FileOpenRequest& request, const fs::FileSystem& fs);

}  // namespace vistrel
