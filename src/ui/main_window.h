// The whole main window, painted from scratch at every Tick, and the images it is painted from,
// kept while what they show stays the same.
#pragma once

#include "clock/clock_state.h"
#include "ui/fonts.h"
#include "ui/input.h"
#include "ui/widgets.h"

#include <SDL.h>

#include <array>
#include <ctime>
#include <string>

struct MainWindow {
    SDL_Surface* screen = nullptr;  // belongs to SDL; replaced when the window is made anew
    // The caption last given to the window manager: it changes once a second, and each setting is
    // a round trip to the X server.
    std::string captionShown;
    Sint16 windowWidth = 475;
    Sint16 windowHeight = 480;
    int backgroundTileWidth = 640;

    CountdownRow searchRow;
    CountdownRow attackRow;
    CountdownRow dayNightRow;
    OptionRow fouineurRow;
    OptionRow pistonRow;
    OptionRow autoRefreshRow;
    OptionRow notificationsRow;

    DayNightIcon dayNightIconShown = DayNightIcon::Dawn;
    SurfacePtr dawnIcon;      // both pictures of the day/night row, loaded once
    SurfacePtr campFireIcon;

    SurfacePtr backgroundTile;  // the picture laid over the ground once, as every Tick shows it
    SurfacePtr titleImage;
    SDL_Rect titlePos{120, 10, 0, 0};
    std::string dateText;
    SurfacePtr dateImage;
    SDL_Rect datePos{40, 90, 0, 0};
    SurfacePtr caretImage;
    std::string caretShown;
    SDL_Rect caretPos{330, 146, 0, 0};  // right after the search value, inside its box
    SDL_Rect arrowPos{458, 0, 0, 0};
    SurfacePtr lowerArrowImage;
    SurfacePtr upperArrowImage;
    const char* lowerArrowShown = nullptr;  // the picture each arrow holds, loaded again on a change
    const char* upperArrowShown = nullptr;
    std::array<SurfacePtr, 3> creditImages;  // the credit lines, rendered once
    // A note for the player (no sound, no notifications, options not saved), in place of the
    // credit lines until noteUntil: a player started from the menu never sees standard error.
    std::array<SurfacePtr, 3> noteImages;
    time_t noteUntil = 0;
    SurfacePtr resetButton;
    SDL_Rect resetPos{430, 150, 0, 0};
};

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

// Everything that stays from one Tick to the next: background, title, rows, lamps, reset button.
// The window must be open.
void buildMainWindow(MainWindow& window, const FontSet& fonts);

// Lays the background picture over the ground once, at its alpha. The ground and the picture never
// change, so every Tick copies this tile instead of blending the picture pixel by pixel again.
void prepareBackgroundTile(MainWindow& window, SDL_Surface* picture);

// The images of the clock's changing texts: the attack and day/night labels and values, and the
// day/night picture.
void renderClockRows(MainWindow& window, const FontSet& fonts, const ClockState& clock);

// Renders the search value and the caret for this Tick, and places the caret right after the typed
// text, never outside the value box.
void renderSearchValue(MainWindow& window, const FontSet& fonts, const std::string& searchText,
                       const InputState& input);

// Shows the note in place of the credit lines from now for a few minutes, wrapped to their width.
void showNote(MainWindow& window, const FontSet& fonts, const std::string& text, time_t now);

// The search box white while the time is typed, grey otherwise.
void paintSearchBox(MainWindow& window, bool editing);

// The lamp that shows an option's state; the press zone follows the lamp shown.
void showLamp(OptionRow& row, bool on);

void drawMainWindow(MainWindow& window, const FontSet& fonts, const InputState& input, time_t now);
