// Desktop notifications through the desktop's own service (org.freedesktop.Notifications on the
// session bus), sent without ever waiting on the bus: the loop hands a notice over and goes on, and
// the answers are taken at its next passes.
#pragma once

#include "base/log.h"
#include "ui/notices.h"

#include <ctime>
#include <memory>
#include <string>

// What GLib's answers write into; kept alive by every call still out, so that a notifier closed
// with a call under way is never written after it is gone.
struct NoticeChannel;

// The key under which the notifier's memory keeps what it said of a missing bus or service.
inline const std::string kNoticesUnavailable = "notifications";

// The session bus's address as the clock was started with it (sessionBusAddress), kept for the
// notifier alone: the process's own environment no longer names it (app/main.cpp says why).
struct DesktopNotifier {
    std::string busAddress;
    // GIO, loaded the first time a notice is to go out on a bus (an idle clock never maps it): one
    // that cannot be loaded leaves the notifications unavailable, said as a missing service is.
    std::string gioLibrary = "libgio-2.0.so.0";
    std::shared_ptr<NoticeChannel> channel;
    // A missing bus or service is said once on standard error (under kNoticesUnavailable), not at
    // every alert...
    LogMemory said;
    bool unavailableUntold = false;  // ...and once to the player, on the window (app/player_notes)
    // A bus or a service that is not there is asked again an hour later, not before. A service that
    // is slow or does not answer is asked again at the next alert.
    time_t absentSince = 0;
    // Clicks on the refresh action (showNotice's refreshAction) taken since the loop last looked: each
    // notification's action counts once, however often the service says it was clicked.
    int refreshAsked = 0;
};

// Where the session bus listens, from the address the session sets (DBUS_SESSION_BUS_ADDRESS) or
// the runtime folder's socket, with no address that would start a bus ("autolaunch:"): "" when
// there is none. Nothing is run and nothing is asked of the bus.
std::string sessionBusAddress(const char* addressSet, const char* runtimeFolder);

void openDesktopNotifier(DesktopNotifier& notifier);

// Hands the notice over to the session bus and returns at once. Given up after a few seconds when
// the bus or the service does not answer; without a bus or a service, says so once and carries on.
// refreshAction, when given, labels an action of the notification that asks the server for the town
// once clicked (refreshAsked).
void showNotice(DesktopNotifier& notifier, const Notice& notice, time_t now, const std::string& refreshAction = "");

// Takes the answers that came since the last call, without waiting for any: the loop calls it at
// each pass.
void tendDesktopNotifier(DesktopNotifier& notifier, time_t now);

// Whether the notifications are known to be missing at `now`: no bus or no service answered the
// last notice, within the hour before the clock asks again.
bool noticesAbsent(const DesktopNotifier& notifier, time_t now);

// Whether a notice is still on its way (waiting for the bus or for the service's answer).
bool noticesUnderWay(const DesktopNotifier& notifier);

// Drops whatever is under way, without waiting for anything.
void closeDesktopNotifier(DesktopNotifier& notifier);
