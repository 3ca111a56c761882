#include "ui/desktop_notifier.h"

#include "base/log_words.h"

// GLib's types and constants alone: the clock does not link GIO, whose calls go through the
// addresses GioCalls looks up once a notice is first sent (an idle clock never maps it).
#include <gio/gio.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr time_t kAskAbsentAgainAfter = 3600;
// How long a notice may wait for the bus and then for the service's answer before it is given up.
constexpr std::chrono::milliseconds kNoticeLife{5000};
constexpr int kNoticeLifeMs = 5000;

using MonotonicClock = std::chrono::steady_clock;

struct LibraryClose {
    void operator()(void* library) const { dlclose(library); }
};
using LibraryHandle = std::unique_ptr<void, LibraryClose>;

}  // namespace

// Every GIO, GObject and GLib function the notifier calls, one row each: the row declares the
// address in GioCalls and looks it up in loadGio.
#define GLOAMWATCH_GIO_CALLS(X)                \
    X(g_object_unref)                          \
    X(g_error_free)                            \
    X(g_error_matches)                         \
    X(g_io_error_quark)                        \
    X(g_dbus_error_quark)                      \
    X(g_dbus_error_is_remote_error)            \
    X(g_dbus_error_strip_remote_error)         \
    X(g_variant_unref)                         \
    X(g_variant_get)                           \
    X(g_variant_is_of_type)                    \
    X(g_variant_new)                           \
    X(g_variant_new_string)                    \
    X(g_variant_new_byte)                      \
    X(g_variant_builder_init)                  \
    X(g_variant_builder_add)                   \
    X(g_cancellable_new)                       \
    X(g_cancellable_cancel)                    \
    X(g_main_context_iteration)                \
    X(g_dbus_connection_new_for_address)       \
    X(g_dbus_connection_new_for_address_finish) \
    X(g_dbus_connection_is_closed)             \
    X(g_dbus_connection_call)                  \
    X(g_dbus_connection_call_finish)           \
    X(g_dbus_connection_signal_subscribe)      \
    X(g_dbus_connection_signal_unsubscribe)

// libgio-2.0.so.0 (which brings GObject and GLib), loaded the first time a notice is to go out on a
// bus, and what the notifier calls in it. Held by the channel, which GLib's calls still out keep
// alive: nothing calls into the library after its handle is closed. GLib's libraries are never
// unloaded anyway (they are built "nodelete"), so closing the handle only gives up our reference.
struct GioCalls {
    LibraryHandle library;
#define GLOAMWATCH_GIO_ADDRESS(name) decltype(&::name) name = nullptr;
    GLOAMWATCH_GIO_CALLS(GLOAMWATCH_GIO_ADDRESS)
#undef GLOAMWATCH_GIO_ADDRESS
};

namespace {

template <typename Function>
bool lookUp(void* library, const char* name, Function& address) {
    address = reinterpret_cast<Function>(dlsym(library, name));
    return address != nullptr;
}

// The library and every function of the list, or nothing and why (the loader's own words).
std::unique_ptr<GioCalls> loadGio(const std::string& soname, std::string& why) {
    LibraryHandle library(dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const char* error = dlerror();
        why = error != nullptr ? error : soname;
        return nullptr;
    }
    auto gio = std::make_unique<GioCalls>();
    const char* missing = nullptr;
#define GLOAMWATCH_GIO_LOOK_UP(name) \
    if (missing == nullptr && !lookUp(library.get(), #name, gio->name)) missing = #name;
    GLOAMWATCH_GIO_CALLS(GLOAMWATCH_GIO_LOOK_UP)
#undef GLOAMWATCH_GIO_LOOK_UP
    if (missing != nullptr) {
        why = soname + " sans " + missing;
        return nullptr;
    }
    gio->library = std::move(library);
    return gio;
}

// Owning handles whose release is GIO's own function, taken from the loaded library.
struct ObjectUnref {
    decltype(&::g_object_unref) unref = nullptr;
    void operator()(gpointer object) const { unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, ObjectUnref>;
using CancellablePtr = std::unique_ptr<GCancellable, ObjectUnref>;

struct ErrorFree {
    decltype(&::g_error_free) free = nullptr;
    void operator()(GError* error) const { free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
    decltype(&::g_variant_unref) unref = nullptr;
    void operator()(GVariant* variant) const { unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// A GVariant type string as GLib's G_VARIANT_TYPE gives it, without the check that would call into GLib.
const GVariantType* variantType(const char* text) {
    return reinterpret_cast<const GVariantType*>(text);
}

}  // namespace

struct WaitingNotice {
    Notice notice;
    std::string refreshAction;
    MonotonicClock::time_point deadline;
};

// Every member is touched on the loop's thread alone: GLib runs the answers' callbacks from the
// default main context, which only the loop iterates.
struct NoticeChannel {
    // First, so that it is released last: every handle below is released through it.
    std::unique_ptr<GioCalls> gio;    // null until the first notice goes to a bus
    ConnectionPtr connection;
    CancellablePtr connecting;        // set while a connection is being made
    std::deque<WaitingNotice> waiting;  // notices handed over before the connection was made
    int callsOut = 0;
    std::string address;              // the session bus's, "" without one
    std::string gioLibrary;           // the library's name, as the notifier was given it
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
            gio->g_dbus_connection_signal_unsubscribe(connection.get(), actionSubscription);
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
bool serviceAbsent(const GioCalls& gio, const GError* error) {
    const GQuark bus = gio.g_dbus_error_quark();
    return gio.g_error_matches(error, bus, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           gio.g_error_matches(error, bus, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           gio.g_error_matches(error, bus, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
           gio.g_error_matches(error, bus, G_DBUS_ERROR_SPAWN_EXEC_FAILED) ||
           gio.g_error_matches(error, bus, G_DBUS_ERROR_SPAWN_CHILD_EXITED) ||
           gio.g_error_matches(error, bus, G_DBUS_ERROR_SPAWN_FAILED);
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
bool serviceRefused(const GioCalls& gio, const GError* error) {
    const GQuark bus = gio.g_dbus_error_quark();
    const GQuark io = gio.g_io_error_quark();
    if (gio.g_error_matches(error, io, G_IO_ERROR_TIMED_OUT) ||
        gio.g_error_matches(error, io, G_IO_ERROR_CANCELLED) ||
        gio.g_error_matches(error, io, G_IO_ERROR_CLOSED) ||
        gio.g_error_matches(error, bus, G_DBUS_ERROR_NO_REPLY) ||
        gio.g_error_matches(error, bus, G_DBUS_ERROR_TIMEOUT) ||
        gio.g_error_matches(error, bus, G_DBUS_ERROR_TIMED_OUT) ||
        gio.g_error_matches(error, bus, G_DBUS_ERROR_DISCONNECTED)) {
        return false;
    }
    return error->domain == bus || gio.g_dbus_error_is_remote_error(error);
}

void onNotifyAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(data));
    NoticeChannel& channel = *call->channel;
    const GioCalls& gio = *channel.gio;
    GError* raw = nullptr;
    // The source is the connection the call went on (what G_DBUS_CONNECTION would check).
    const VariantPtr reply(
        gio.g_dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source), result, &raw),
        VariantUnref{gio.g_variant_unref});
    const ErrorPtr error(raw, ErrorFree{gio.g_error_free});
    --channel.callsOut;
    if (error && serviceAbsent(gio, error.get())) {
        channel.absent.push_back(error->message);
    } else if (error && serviceRefused(gio, error.get())) {
        gio.g_dbus_error_strip_remote_error(error.get());
        channel.refused.push_back(error->message);
    }
    if (reply && call->offersRefresh) {
        guint32 id = 0;
        gio.g_variant_get(reply.get(), "(u)", &id);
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
    const GioCalls& gio = *channel.gio;
    if (!gio.g_variant_is_of_type(parameters, variantType("(us)"))) {
        return;
    }
    guint32 id = 0;
    const gchar* key = nullptr;
    gio.g_variant_get(parameters, "(u&s)", &id, &key);
    const auto ours = std::find(channel.refreshIds.begin(), channel.refreshIds.end(), id);
    if (ours == channel.refreshIds.end() || std::string(key) != kRefreshActionKey) {
        return;
    }
    channel.refreshIds.erase(ours);
    ++channel.refreshClicks;
}

void sendNotice(const ChannelRef& channel, const Notice& notice, const std::string& refreshAction) {
    const GioCalls& gio = *channel->gio;
    GVariantBuilder hints;
    gio.g_variant_builder_init(&hints, variantType("a{sv}"));
    gio.g_variant_builder_add(&hints, "{sv}", "desktop-entry", gio.g_variant_new_string("gloamwatch"));
    // A critical notification stays until the player dismisses it (0 low, 1 normal, 2 critical).
    gio.g_variant_builder_add(&hints, "{sv}", "urgency", gio.g_variant_new_byte(notice.critical ? 2 : 1));
    // Actions go as pairs: the key the service sends back when clicked, then the label it shows.
    GVariantBuilder actions;
    gio.g_variant_builder_init(&actions, variantType("as"));
    const bool offersRefresh = !refreshAction.empty();
    if (offersRefresh) {
        gio.g_variant_builder_add(&actions, "s", kRefreshActionKey);
        gio.g_variant_builder_add(&actions, "s", refreshAction.c_str());
    }
    GVariant* const parameters = gio.g_variant_new("(susssasa{sv}i)", "Gloamwatch", 0u, "gloamwatch",
                                                   notice.title.c_str(), notice.body.c_str(), &actions, &hints, -1);
    ++channel->callsOut;
    gio.g_dbus_connection_call(channel->connection.get(), "org.freedesktop.Notifications",
                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify",
                               parameters, variantType("(u)"), G_DBUS_CALL_FLAGS_NONE, kNoticeLifeMs, nullptr,
                               onNotifyAnswered, new NotifyCall{channel, offersRefresh});
}

void sendWaiting(const ChannelRef& channel) {
    const auto now = MonotonicClock::now();
    while (!channel->waiting.empty()) {
        if (channel->waiting.front().deadline > now) {
            sendNotice(channel, channel->waiting.front().notice, channel->waiting.front().refreshAction);
        }
        channel->waiting.pop_front();
    }
}

void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<ChannelRef> channel(static_cast<ChannelRef*>(data));
    const GioCalls& gio = *(*channel)->gio;
    GError* raw = nullptr;
    ConnectionPtr connection(gio.g_dbus_connection_new_for_address_finish(result, &raw),
                             ObjectUnref{gio.g_object_unref});
    const ErrorPtr error(raw, ErrorFree{gio.g_error_free});
    (*channel)->connecting.reset();
    if (!connection) {
        (*channel)->waiting.clear();
        (*channel)->absent.push_back(error ? error->message : "bus de session injoignable");
        return;
    }
    (*channel)->connection = std::move(connection);
    // Any sender: the service's unique name is what the signal carries, and only our notifications'
    // ids are heeded.
    (*channel)->actionSubscription = gio.g_dbus_connection_signal_subscribe(
        (*channel)->connection.get(), nullptr, "org.freedesktop.Notifications", "ActionInvoked",
        "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActionInvoked, channel->get(), nullptr);
    sendWaiting(*channel);
}

// The connection is made by GLib away from the loop (a bus that is stopped holds that, not the
// loop); only one is being made at a time, however long it takes. GIO is loaded here, the first
// time there is a bus to speak to; a library that cannot be loaded is a missing service.
void connectToSessionBus(const ChannelRef& channel) {
    const std::string& address = channel->address;
    if (address.empty()) {
        channel->waiting.clear();
        channel->absent.push_back("pas de bus de session\u00a0; lancez l'horloge depuis votre session de bureau");
        return;
    }
    if (!channel->gio) {
        std::string why;
        channel->gio = loadGio(channel->gioLibrary, why);
        if (!channel->gio) {
            channel->waiting.clear();
            channel->absent.push_back("GIO ne se charge pas (" + why + ")");
            return;
        }
    }
    const GioCalls& gio = *channel->gio;
    channel->connecting = CancellablePtr(gio.g_cancellable_new(), ObjectUnref{gio.g_object_unref});
    gio.g_dbus_connection_new_for_address(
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

// A value in a D-Bus address, escaped as the address format wants (and as GIO's
// g_dbus_address_escape_value does, which is not loaded yet at start-up): every byte but
// [-0-9A-Za-z_/.\*] as %XX.
std::string escapedAddressValue(const std::string& value) {
    constexpr const char* kHexDigits = "0123456789abcdef";
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '\\' || byte == '*';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        }
    }
    return escaped;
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
    return "unix:path=" + escapedAddressValue(socket);
}

void openDesktopNotifier(DesktopNotifier& notifier) {
    notifier.channel = std::make_shared<NoticeChannel>();
    notifier.channel->address = notifier.busAddress;
    notifier.channel->gioLibrary = notifier.gioLibrary;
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
    if (channel.connection && channel.gio->g_dbus_connection_is_closed(channel.connection.get())) {
        channel.dropConnection();  // the bus went away: the next connection says whether it is back
    }
    if (channel.connection) {
        sendNotice(notifier.channel, notice, refreshAction);
        return;
    }
    channel.waiting.push_back({notice, refreshAction, MonotonicClock::now() + kNoticeLife});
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
    // Nothing to take before GIO was loaded: every call out, connection and action goes through it.
    for (int i = 0; i < 64 && channel.gio &&
                    (channel.callsOut > 0 || channel.connecting || !channel.refreshIds.empty()) &&
                    channel.gio->g_main_context_iteration(nullptr, FALSE);
         ++i) {
    }
    notifier.refreshAsked += channel.refreshClicks;
    channel.refreshClicks = 0;
    const auto monotonic = MonotonicClock::now();
    while (!channel.waiting.empty() && channel.waiting.front().deadline <= monotonic) {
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
        notifier.channel->gio->g_cancellable_cancel(notifier.channel->connecting.get());
    }
    // The calls still out keep the channel until GLib answers them, which it does only if asked.
    notifier.channel.reset();
}
