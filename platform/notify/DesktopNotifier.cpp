#include "platform/notify/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <cstdio>

namespace vistrel {

namespace {

// Servers that read markup in the body would take '<' or '&' in a path for
// markup, so the text is escaped for them; the others show it as it is.
std::string bodyText(const std::string& body) {
    bool markup = false;
    GList* caps = notify_get_server_caps();
    for (GList* cap = caps; cap; cap = cap->next)
        if (g_strcmp0(static_cast<const char*>(cap->data), "body-markup") == 0) markup = true;
    g_list_free_full(caps, g_free);
    if (!markup) return body;
    gchar* escaped = g_markup_escape_text(body.c_str(), -1);
    std::string text = escaped;
    g_free(escaped);
    return text;
}

}  // namespace

DesktopNotifier::DesktopNotifier() : ready_(notify_init("Vistrel")) {}

DesktopNotifier::~DesktopNotifier() {
    if (ready_) notify_uninit();
}

void DesktopNotifier::notify(const std::string& summary, const std::string& body) {
    GError* error = nullptr;
    if (ready_) {
        const std::string text = bodyText(body);
        NotifyNotification* notification = notify_notification_new(summary.c_str(), text.c_str(), VISTREL_ICON_NAME);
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
