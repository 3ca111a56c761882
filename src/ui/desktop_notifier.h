// Desktop notifications through the desktop's own service (libnotify over D-Bus).
#pragma once

#include "ui/notices.h"

#include <ctime>

struct DesktopNotifier {
    bool open = false;
    bool reported = false;  // a missing service is told once on standard error, not at every alert
    bool unavailableUntold = false;  // and once to the player, on the window (app/player_notes)
    time_t lastFailure = 0;  // a service that was missing is asked again an hour later, not before
};

void openDesktopNotifier(DesktopNotifier& notifier);

// Shows the notice; without a notification service, says so once and carries on.
void showNotice(DesktopNotifier& notifier, const Notice& notice, time_t now);

void closeDesktopNotifier(DesktopNotifier& notifier);
