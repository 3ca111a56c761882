#include "ui/desktop_notifier.h"

#include <libnotify/notify.h>

#include <cstdio>
#include <memory>

namespace {

constexpr time_t kRetryAfter = 3600;

struct ObjectUnref {
    void operator()(NotifyNotification* notification) const { g_object_unref(notification); }
};
using NotificationPtr = std::unique_ptr<NotifyNotification, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

void reportOnce(DesktopNotifier& notifier, const char* reason) {
    if (!notifier.reported) {
        notifier.reported = true;
        notifier.unavailableUntold = true;
        std::fprintf(stderr, "Notifications du bureau indisponibles : %s\n", reason);
    }
}

}  // namespace

void openDesktopNotifier(DesktopNotifier& notifier) {
    notifier.open = notify_init("Gloamwatch");
}

void showNotice(DesktopNotifier& notifier, const Notice& notice, time_t now) {
    if (!notifier.open) {
        reportOnce(notifier, "initialisation impossible");
        return;
    }
    // Each attempt without a service costs a search of the session bus, and memory that GLib
    // keeps: a session without one is asked again only after a while.
    if (notifier.lastFailure != 0 && now >= notifier.lastFailure && now - notifier.lastFailure < kRetryAfter) {
        return;
    }
    const NotificationPtr notification(
        notify_notification_new(notice.title.c_str(), notice.body.c_str(), "gloamwatch"));
    if (!notification) {
        reportOnce(notifier, "notification impossible");
        return;
    }
    notify_notification_set_app_name(notification.get(), "Gloamwatch");
    // A critical notification stays until the player dismisses it.
    notify_notification_set_urgency(notification.get(), notice.critical ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL);
    GError* raw = nullptr;
    if (!notify_notification_show(notification.get(), &raw)) {
        const ErrorPtr error(raw);
        notifier.lastFailure = now;
        reportOnce(notifier, error ? error->message : "service absent");
    } else {
        notifier.lastFailure = 0;
    }
}

void closeDesktopNotifier(DesktopNotifier& notifier) {
    if (notifier.open) {
        notify_uninit();
        notifier.open = false;
    }
}
