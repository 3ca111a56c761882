#include "ui/desktop_notifier.h"

#include "base/log_words.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr time_t kAskAbsentAgainAfter = 3600;
// How long a notice may wait for the bus and then for the service's answer before it is given up.
constexpr gint64 kNoticeLifeUs = 5 * G_USEC_PER_SEC;
constexpr int kNoticeLifeMs = 5000;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;
using CancellablePtr = std::unique_ptr<GCancellable, ObjectUnref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

}  // namespace

struct WaitingNotice {
    Notice notice;
    std::string refreshAction;
    gint64 deadlineUs = 0;  // on GLib's monotonic clock
};

// Every member is touched on the loop's thread alone: GLib runs the answers' callbacks from the
// default main context, which only the loop iterates.
struct NoticeChannel {
    ConnectionPtr connection;
    CancellablePtr connecting;        // set while a connection is being made
    std::deque<WaitingNotice> waiting;  // notices handed over before the connection was made
    int callsOut = 0;
    std::string address;              // the session bus's, "" without one
    std::vector<std::string> absent;  // why the bus or the service is not there, since the last tend
    std::vector<std::string> refused; // what the service answered instead of taking a notice
    guint actionSubscription = 0;     // ActionInvoked on the connection, 0 for none
    std::deque<guint32> refreshIds;   // the last notifications shown with the refresh action
    int refreshClicks = 0;            // their actions clicked since the last tend

    NoticeChannel() = default;
    NoticeChannel(const NoticeChannel&) = delete;
    NoticeChannel& operator=(const NoticeChannel&) = delete;
    // GLib checks that a subscription still stands before it calls it back: once it is dropped, no
    // signal reaches a channel that is gone.
    ~NoticeChannel() { dropConnection(); }

    void dropConnection() {
        if (connection && actionSubscription != 0) {
            g_dbus_connection_signal_unsubscribe(connection.get(), actionSubscription);
        }
        actionSubscription = 0;
        refreshIds.clear();
        connection.reset();
    }
};

namespace {

using ChannelRef = std::shared_ptr<NoticeChannel>;

// A service that is not there, or could not be started: worth a rest. A timeout, an answer that is
// an error or a connection that closed under the call is not.
bool serviceAbsent(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_FAILED);
}

constexpr const char* kRefreshActionKey = "actualiser";
// The notifications whose action still counts: an evening has two.
constexpr std::size_t kRefreshIdsKept = 8;

struct NotifyCall {
    ChannelRef channel;
    bool offersRefresh = false;
};

// The service is there and answered, but with an error instead of taking the notice. A call that
// timed out, was cut short or lost its connection is not an answer.
bool serviceRefused(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED)) {
        return false;
    }
    return error->domain == G_DBUS_ERROR || g_dbus_error_is_remote_error(error);
}

void onNotifyAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    NoticeChannel& channel = *call->channel;
    GError* raw = nullptr;
    const VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    const ErrorPtr error(raw);
    --channel.callsOut;
    if (error && serviceAbsent(error.get())) {
        channel.absent.push_back(error->message);
    } else if (error && serviceRefused(error.get())) {
        g_dbus_error_strip_remote_error(error.get());
        channel.refused.push_back(error->message);
    }
    if (reply && call->offersRefresh) {
        guint32 id = 0;
        g_variant_get(reply.get(), "(u)", &id);
        channel.refreshIds.push_back(id);
        if (channel.refreshIds.size() > kRefreshIdsKept) {
            channel.refreshIds.pop_front();
        }
    }
}

// A click on a notification's action: the refresh counts once per notification of ours, whatever
// else the service sends (another program's notifications, the same click said twice).
void onActionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, gpointer data) {
    NoticeChannel& channel = *static_cast<NoticeChannel*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        return;
    }
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    const auto ours = std::find(channel.refreshIds.begin(), channel.refreshIds.end(), id);
    if (ours == channel.refreshIds.end() || std::string(key) != kRefreshActionKey) {
        return;
    }
    channel.refreshIds.erase(ours);
    ++channel.refreshClicks;
}

void sendNotice(const ChannelRef& channel, const Notice& notice, const std::string& refreshAction) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("gloamwatch"));
    // A critical notification stays until the player dismisses it (0 low, 1 normal, 2 critical).
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(notice.critical ? 2 : 1));
    // Actions go as pairs: the key the service sends back when clicked, then the label it shows.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    const bool offersRefresh = !refreshAction.empty();
    if (offersRefresh) {
        g_variant_builder_add(&actions, "s", kRefreshActionKey);
        g_variant_builder_add(&actions, "s", refreshAction.c_str());
    }
    GVariant* const parameters = g_variant_new("(susssasa{sv}i)", "Gloamwatch", 0u, "gloamwatch",
                                               notice.title.c_str(), notice.body.c_str(), &actions, &hints, -1);
    ++channel->callsOut;
    g_dbus_connection_call(channel->connection.get(), "org.freedesktop.Notifications",
                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify",
                           parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNoticeLifeMs, nullptr,
                           onNotifyAnswered, new NotifyCall{channel, offersRefresh});
}

void sendWaiting(const ChannelRef& channel) {
    const gint64 now = g_get_monotonic_time();
    while (!channel->waiting.empty()) {
        if (channel->waiting.front().deadlineUs > now) {
            sendNotice(channel, channel->waiting.front().notice, channel->waiting.front().refreshAction);
        }
        channel->waiting.pop_front();
    }
}

void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<ChannelRef> channel(static_cast<ChannelRef*>(data));
    GError* raw = nullptr;
    ConnectionPtr connection(g_dbus_connection_new_for_address_finish(result, &raw));
    const ErrorPtr error(raw);
    (*channel)->connecting.reset();
    if (!connection) {
        (*channel)->waiting.clear();
        (*channel)->absent.push_back(error ? error->message : "bus de session injoignable");
        return;
    }
    (*channel)->connection = std::move(connection);
    // Any sender: the service's unique name is what the signal carries, and only our notifications'
    // ids are heeded.
    (*channel)->actionSubscription = g_dbus_connection_signal_subscribe(
        (*channel)->connection.get(), nullptr, "org.freedesktop.Notifications", "ActionInvoked",
        "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActionInvoked, channel->get(), nullptr);
    sendWaiting(*channel);
}

// The connection is made by GLib away from the loop (a bus that is stopped holds that, not the
// loop); only one is being made at a time, however long it takes.
void connectToSessionBus(const ChannelRef& channel) {
    const std::string& address = channel->address;
    if (address.empty()) {
        channel->waiting.clear();
        channel->absent.push_back("pas de bus de session\u00a0; lancez l'horloge depuis votre session de bureau");
        return;
    }
    channel->connecting.reset(g_cancellable_new());
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, channel->connecting.get(), onConnected, new ChannelRef(channel));
}

// Said once in the clock's life, whatever the reason: an hour later the bus is asked again, and a
// bus still missing then is no news.
void reportOnce(DesktopNotifier& notifier, const std::string& reason) {
    if (logOnce(notifier.said, kNoticesUnavailable, LogLevel::Warning,
                logWords(LogEvent::NoticesUnavailable, {"", "", reason}), SayAgain::Never)) {
        notifier.unavailableUntold = true;
    }
}

// Said once in the clock's life too: the service is there, so the next step is the player's (the
// desktop's notification settings, or the option's lamp).
void reportRefusedOnce(DesktopNotifier& notifier, const std::string& reason) {
    if (logOnce(notifier.said, "notifications-refused", LogLevel::Warning,
                logWords(LogEvent::NoticesRefused, {"", "", reason}),
                SayAgain::Never)) {
        notifier.unavailableUntold = true;
    }
}

}  // namespace

std::string sessionBusAddress(const char* addressSet, const char* runtimeFolder) {
    if (addressSet != nullptr && *addressSet != '\0') {
        // Tried in order, as a bus client does; an entry that would start a bus of its own is not.
        std::string kept;
        std::string all = addressSet;
        std::size_t start = 0;
        while (start <= all.size()) {
            const std::size_t end = std::min(all.find(';', start), all.size());
            const std::string entry = all.substr(start, end - start);
            if (!entry.empty() && entry.compare(0, 11, "autolaunch:") != 0) {
                kept += (kept.empty() ? "" : ";") + entry;
            }
            start = end + 1;
        }
        return kept;
    }
    if (runtimeFolder == nullptr || *runtimeFolder == '\0') {
        return "";
    }
    const std::string socket = std::string(runtimeFolder) + "/bus";
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return "";
    }
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    const std::string result = std::string("unix:path=") + escaped;
    g_free(escaped);
    return result;
}

void openDesktopNotifier(DesktopNotifier& notifier) {
    notifier.channel = std::make_shared<NoticeChannel>();
    notifier.channel->address = notifier.busAddress;
}

void showNotice(DesktopNotifier& notifier, const Notice& notice, time_t now, const std::string& refreshAction) {
    if (!notifier.channel) {
        return;
    }
    tendDesktopNotifier(notifier, now);
    if (noticesAbsent(notifier, now)) {
        return;
    }
    NoticeChannel& channel = *notifier.channel;
    if (channel.connection && g_dbus_connection_is_closed(channel.connection.get())) {
        channel.dropConnection();  // the bus went away: the next connection says whether it is back
    }
    if (channel.connection) {
        sendNotice(notifier.channel, notice, refreshAction);
        return;
    }
    channel.waiting.push_back({notice, refreshAction, g_get_monotonic_time() + kNoticeLifeUs});
    if (!channel.connecting) {
        connectToSessionBus(notifier.channel);
    }
    tendDesktopNotifier(notifier, now);
}

void tendDesktopNotifier(DesktopNotifier& notifier, time_t now) {
    if (!notifier.channel) {
        return;
    }
    NoticeChannel& channel = *notifier.channel;
    // The answers GLib holds for us; a bounded number, so that nothing keeps the loop here.
    for (int i = 0; i < 64 && (channel.callsOut > 0 || channel.connecting || !channel.refreshIds.empty()) &&
                    g_main_context_iteration(nullptr, FALSE);
         ++i) {
    }
    notifier.refreshAsked += channel.refreshClicks;
    channel.refreshClicks = 0;
    const gint64 monotonic = g_get_monotonic_time();
    while (!channel.waiting.empty() && channel.waiting.front().deadlineUs <= monotonic) {
        channel.waiting.pop_front();  // the bus did not answer in time: this one is given up
    }
    if (!channel.absent.empty()) {
        notifier.absentSince = now;
        reportOnce(notifier, channel.absent.front());
        channel.absent.clear();
    }
    if (!channel.refused.empty()) {
        reportRefusedOnce(notifier, channel.refused.front());
        channel.refused.clear();
    }
}

bool noticesAbsent(const DesktopNotifier& notifier, time_t now) {
    return notifier.absentSince != 0 && now >= notifier.absentSince && now - notifier.absentSince < kAskAbsentAgainAfter;
}

bool noticesUnderWay(const DesktopNotifier& notifier) {
    return notifier.channel && (notifier.channel->callsOut > 0 || !notifier.channel->waiting.empty());
}

void closeDesktopNotifier(DesktopNotifier& notifier) {
    if (notifier.channel && notifier.channel->connecting) {
        g_cancellable_cancel(notifier.channel->connecting.get());
    }
    // The calls still out keep the channel until GLib answers them, which it does only if asked.
    notifier.channel.reset();
}
