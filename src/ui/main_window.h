// The whole main window, painted from scratch at every Tick.
#pragma once

struct AppState;

// Renders the search value and the caret for this Tick.
void renderSearchValue(AppState& state);

void drawMainWindow(AppState& state);
