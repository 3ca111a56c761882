// The right-hand area with the town figures, drawn while the city panel is open.
#pragma once

#include "city/city_state.h"
#include "city/panel_words.h"
#include "ui/draw_list.h"
#include "ui/fonts.h"
#include "ui/layout.h"
#include "ui/surface.h"
#include "ui/text_cache.h"

#include <array>
#include <optional>

#include <SDL.h>

#include <string>
#include <vector>

// The panel's drawing materials, kept from one Tick to the next.
struct CityPanel {
    Uint32 panelBoxColor = 0;  // mapped for the window at start-up
    // The five boxes' translucent surfaces, each of its box's size, made for the window's format.
    std::array<SurfacePtr, kPanelBoxCount> boxSurfaces;
    SDL_Surface* boxesScreen = nullptr;
    TextCache texts;  // the panel's lines as the last frames drew them
    // The town's words, made again only when what they are made from changed: the panel is recorded
    // at every changing second, and wording a thousand citizens each time would cost more than the
    // rest of the frame. A town changes only by a reading taken in, which counts itself.
    struct WordedTown {
        unsigned reading = 0;
        std::string keyShown;
        bool keySet = false;
        TownLines lines;
    };
    std::optional<WordedTown> worded;
    std::string drawingFailure;  // why a picture of the last frame could not be drawn; empty when all were
};

// The lines of a failed refresh's "[Échec de l'actualisation : …]" and the face they are drawn in:
// over a town, in the heading face when it fits its line, else in the panel's face over up to three
// lines from (500, 70), within x 705 and above the player's own line; without a town, in the panel's
// face from (600, 285) within the window. A line ends at a space or, in a path, after a '/'.
struct FailureLines {
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
};
FailureLines townFailureLines(const FontSet& fonts, const std::string& reason);
FailureLines messageFailureLines(const FontSet& fonts, const std::string& reason);

// The line the panel shows in the refresh line's place, from the first that holds: a request held
// back by the server's limits ("[Pas encore : …]"), the last refresh's failure, or "" for neither.
std::string refreshNoteLine(const CityState& city);

// Records the panel's drawing, in the window made for the screen.
void drawCityPanel(DrawList& list, SDL_Surface* screen, CityPanel& panel, const FontSet& fonts,
                   const CityState& city);
