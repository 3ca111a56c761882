// The whole main window, painted from scratch at every Tick.
#pragma once

#include <SDL.h>

struct AppState;

// The three lines at the foot of the window, in the credit face, white.
struct CreditLine {
    const char* text;
    Sint16 x;
    Sint16 y;
};
inline constexpr CreditLine kCreditLines[] = {
    {"Conçu et écrit par les auteurs de Gloamwatch", 130, 420},
    {"Merci de ne pas modifier ce programme sans leur accord", 80, 435},
    {"Remarques et idées : ouvrez un ticket sur le dépôt de Gloamwatch", 80, 450},
};
// The credit lines stop short of the separators.
constexpr int kCreditRightEdge = 455;

// Lays the background picture over the ground once, at its alpha. The ground and the picture never
// change, so every Tick copies this tile instead of blending the picture pixel by pixel again.
void prepareBackgroundTile(AppState& state);

// Renders the search value and the caret for this Tick.
void renderSearchValue(AppState& state);

void drawMainWindow(AppState& state);
