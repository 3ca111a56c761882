// What the player does to the window besides closing it: presses and the typed search time.
#pragma once

#include <SDL.h>

struct AppState;
struct OptionRow;

enum class PanelMode { Collapsed = 0, Spare = 1, City = 2 };

// A left press at the pointer position held in state.event.
void handlePress(AppState& state);

// One key press of the typed entry, applied once, when it is polled.
void handleEditKey(AppState& state, const SDL_keysym& key);

// The Tick's part of the entry: the caret blinks and the box shows the typed text.
void handleEditKeys(AppState& state);

// Strict on all four sides; the width is the caller's, the height the zone's own.
bool pointInZone(int x, int y, const SDL_Rect& zone, int width);

// A press on the row's lamp switches the flag, swaps the lamp and clicks.
void toggleOption(AppState& state, int x, int y, OptionRow& row, bool& flag);
