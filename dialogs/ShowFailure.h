#pragma once
// A library command's failure shown as the windows show every failure: in a
// message box titled "Vistrel".

#include <string_view>

#include "library/commands/Failure.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/ShownText.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

// Outside text (a name, a path, a reason that quotes one) as a window shows
// it: one backslash between names, and a control character or a byte that is
// not UTF-8 as <HH> (fs::shownPath), so that no name breaks a line of the
// message or is shown as something else.
inline QString shownText(std::string_view text) { return QString::fromStdString(fs::shownPath(text)); }

// A message of several lines, each shown as above: the line breaks it is
// made of stay.
inline QString shownLines(std::string_view text) {
    QString shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        shown += shownText(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return shown;
        shown += QLatin1Char('\n');
        start = end + 1;
    }
}

// The heading and each reason shown as above, one to a line.
inline QString failureText(const Failure& failure) { return shownLines(failure.text()); }

inline void showFailure(DialogService& dialogs, const Failure& failure) {
    dialogs.message(failureMessage(failureText(failure)));
}

inline void showFailures(DialogService& dialogs, const Failures& failures) {
    for (const Failure& failure : failures) showFailure(dialogs, failure);
}

// What a drive did on its own during a command (a disk image repaired after
// a copy was cut short), told once the command is done.
inline void showNotices(DialogService& dialogs, fs::FileSystem& fs) {
    for (const std::string& notice : fs.takeNotices())
        dialogs.message({shownLines(notice), QStringLiteral("Vistrel"), MessageButtons::OK, MessageIcon::Information});
}

}  // namespace vistrel
