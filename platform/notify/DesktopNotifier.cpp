#include "platform/notify/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <cstdio>

#include "platform/fs/ShownText.h"

namespace vistrel {

namespace {

bool serverReadsMarkup() {
    bool markup = false;
    GList* caps = notify_get_server_caps();
    for (GList* cap = caps; cap; cap = cap->next)
        if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
    g_list_free_full(caps, g_free);
    return markup;
}

std::string taken(gchar* text) {
    std::string copy = text;
    g_free(text);
    return copy;
}

}  // namespace

std::string notificationText(const std::string& text, bool markup) {
    // The service takes UTF-8 alone and shows "[Invalid UTF-8]" for anything
    // else, such as a path in another encoding: a byte that is not UTF-8, and
    // a control character, is shown as <HH>, as every name Vistrel shows.
    const std::string valid = fs::escapedText(text);
    // A server that reads markup would take '<' or '&' in a path for markup.
    return markup ? taken(g_markup_escape_text(valid.c_str(), -1)) : valid;
}

DesktopNotifier::DesktopNotifier() : ready_(notify_init("Vistrel")) {}

DesktopNotifier::~DesktopNotifier() {
    if (ready_) notify_uninit();
}

void DesktopNotifier::notify(const std::string& summary, const std::string& body) {
    GError* error = nullptr;
    if (ready_) {
        const std::string title = notificationText(summary, false);
        const std::string text = notificationText(body, serverReadsMarkup());
        NotifyNotification* notification = notify_notification_new(title.c_str(), text.c_str(), VISTREL_ICON_NAME);
        notify_notification_set_urgency(notification, NOTIFY_URGENCY_NORMAL);
        notify_notification_set_app_name(notification, "Vistrel");
        if (notify_notification_show(notification, &error)) {
            g_object_unref(notification);
            return;
        }
        g_object_unref(notification);
    }
    std::fprintf(stderr, "vistrel-logon: the failure could not be shown as a notification: %s\n",
                 error ? error->message : "no notification service");
    if (error) g_error_free(error);
}

}  // namespace vistrel
