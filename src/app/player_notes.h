// What the player must know although nothing on the clock's face would say it: no sound, no
// desktop notifications, options that could not be saved. Each is said once on standard error by
// the part that met it; here it is said once more on the window, in the player's words.
#pragma once

#include <string>

struct AppState;

enum class PlayerNote { Silent, NoNotifications, SettingsNotSaved };

// The words of a note; settingsShown is the settings file as the player would type its path.
std::string playerNoteText(PlayerNote note, const std::string& settingsShown);

// At each Tick: shows the note of any such fact not yet shown, the latest one winning the line.
void tellPlayerNotes(AppState& state);
