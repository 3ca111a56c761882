// The right-hand area with the town figures, drawn while the city panel is open.
#pragma once

#include "city/city_state.h"
#include "ui/fonts.h"
#include "ui/surface.h"
#include "ui/text_cache.h"

#include <array>

#include <SDL.h>

// The panel's drawing materials, kept from one Tick to the next.
struct CityPanel {
    Uint32 panelBoxColor = 0;  // mapped for the window at start-up
    // One translucent surface for each of the five boxes, filled once: the boxes never change.
    std::array<SurfacePtr, 5> boxSurfaces;
    TextCache texts;  // the panel's lines as the last frames drew them
};

void drawCityPanel(SDL_Surface* screen, CityPanel& panel, const FontSet& fonts, const CityState& city);
