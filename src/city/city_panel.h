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
    // The five boxes as the first frame blended them over the background, which never changes under
    // them: later frames copy them instead of blending again. Kept for the window they were made on.
    std::array<SurfacePtr, 5> boxSurfaces;
    SDL_Surface* boxesScreen = nullptr;
    TextCache texts;  // the panel's lines as the last frames drew them
};

void drawCityPanel(SDL_Surface* screen, CityPanel& panel, const FontSet& fonts, const CityState& city);
