// Opening everything the clock needs, and closing it again in order.
#pragma once

#include "base/player_files.h"

#include <string>

struct AppState;

// Fills the state; what cannot be done without ends the program with its message and status 1.
// A test clock set in the state beforehand is kept.
void startUp(AppState& state);

// Fonts, then images, then the sounds, then SDL itself.
void shutDown(AppState& state);

// The player's files (key, feed, server address, settings...: every row of kPlayerFiles the state
// keeps a path for) in this folder rather than in data/. The messages name the key as the player
// would type its path, their home folder written "~".
void usePlayerFolder(AppState& state, const std::string& folder, const std::string& home);

// Where the state keeps a player's file's path, or nullptr for one it names only as it opens it
// (the folder's lock).
std::string* playerPathSlot(AppState& state, PlayerFile file);

// The options, the open panel and the search's end, kept in the settings file when the clock has
// one. The first save that fails is said on standard error and marked for the player.
void saveSettingsOf(AppState& state);

// The window at the width of the open panel, made anew. At start-up a window that cannot be made
// ends the program; later a width the display refuses leaves the window at the width it had (the
// panel that needed the room closed), said once on standard error and on the window. False when
// not even that window could be made again: the loop then stops.
bool reopenWindow(AppState& state);
