// The right-hand area with the town figures, drawn while the city panel is open.
#pragma once

#include "city/city_state.h"
#include "ui/fonts.h"
#include "ui/surface.h"

#include <SDL.h>

// The panel's drawing materials, kept from one Tick to the next.
struct CityPanel {
    Uint32 panelBoxColor = 0;    // mapped for the window at start-up
    SurfacePtr panelBoxSurface;  // the last translucent box drawn
};

void drawCityPanel(SDL_Surface* screen, CityPanel& panel, const FontSet& fonts, const CityState& city);
