#pragma once
// A library command's failure shown as the windows show every failure: in a
// message box titled "Vistrel".

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

inline void showFailure(DialogService& dialogs, const Failure& failure) {
    dialogs.message(failureMessage(QString::fromStdString(failure.text())));
}

inline void showFailures(DialogService& dialogs, const Failures& failures) {
    for (const Failure& failure : failures) showFailure(dialogs, failure);
}

// What a drive did on its own during a command (a disk image repaired after
// a copy was cut short), told once the command is done.
inline void showNotices(DialogService& dialogs, fs::FileSystem& fs) {
    for (const std::string& notice : fs.takeNotices())
        dialogs.message({QString::fromStdString(notice), QStringLiteral("Vistrel"), MessageButtons::OK,
                         MessageIcon::Information});
}

}  // namespace vistrel
