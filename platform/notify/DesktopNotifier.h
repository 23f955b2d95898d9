#pragma once
// Failures shown as desktop notifications through the freedesktop
// Notifications interface (libnotify). Linked into vistrel-logon alone, so the
// core and the other programs load no D-Bus or GLib.

#include <string>

#include "platform/shell/FailureNotifier.h"

namespace vistrel {

// What a notification shows of text: its control characters and bytes that
// are not UTF-8 as <HH> (fs::escapedText), and escaped for a server that
// reads markup (the summary never is markup).
std::string notificationText(const std::string& text, bool markup);

class DesktopNotifier : public FailureNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows the notification; when no notification service answers, says so
    // on standard error, where the failure itself has already been written.
    void notify(const std::string& summary, const std::string& body) override;

private:
    bool ready_ = false;
};

}  // namespace vistrel
