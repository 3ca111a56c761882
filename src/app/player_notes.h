// What the player must know although nothing on the clock's face would say it: no sound, no
// desktop notifications, options that could not be saved. Each is said once on standard error by
// the part that met it; here it is said once more on the window, in the player's words. And an
// alert that rang with neither sound nor notification is written there, so that it is still seen.
#pragma once

#include "clock/day_moments.h"

#include <ctime>
#include <string>

struct AppState;

// NoNotifications when the alerts are heard; Unheard when they are neither heard nor notified.
enum class PlayerNote { Silent, NoNotifications, Unheard, SettingsNotSaved, WindowKept };

// The words of a note; settingsShown is the settings file as the player would type its path.
std::string playerNoteText(PlayerNote note, const std::string& settingsShown);

// What rang, as the window writes it: "23:30 — Rentrez en ville !" (the clock time it rang at).
std::string alertSeenText(AlertMoment moment, time_t rangAt);

// Whether an alert reached the player by neither of the ways a desktop has: the sound did not play,
// and the notifications are switched off or known to be missing.
bool alertUnnoticed(bool soundSilent, bool notificationsOn, bool noticesMissing);

// At each Tick: shows the note of any such fact not yet shown, the latest one winning the line; an
// alert that rang within the last minute unheard and unnotified wins over them all, with why in a
// few words when that was not said yet.
void tellPlayerNotes(AppState& state);
