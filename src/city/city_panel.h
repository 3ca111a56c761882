// The right-hand area with the town figures, drawn while the city panel is open.
#pragma once

struct AppState;

void drawCityPanel(AppState& state);
