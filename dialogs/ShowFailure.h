#pragma once
// A library command's failure shown as the windows show every failure: in a
// message box titled "Vistrel".

#include "library/commands/Failure.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

inline void showFailure(DialogService& dialogs, const Failure& failure) {
    dialogs.message(failureMessage(QString::fromStdString(failure.text())));
}

inline void showFailures(DialogService& dialogs, const Failures& failures) {
    for (const Failure& failure : failures) showFailure(dialogs, failure);
}

}  // namespace vistrel
