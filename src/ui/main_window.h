// The main window, painted from the ground up wherever it is painted, and the images it is painted
// from, kept while what they show stays the same.
#pragma once

#include "clock/clock_state.h"
#include "ui/clock_words.h"
#include "ui/draw_list.h"
#include "ui/fonts.h"
#include "ui/glyph_text.h"
#include "ui/input.h"
#include "ui/layout.h"
#include "ui/widgets.h"

#include <SDL.h>

#include <array>
#include <ctime>
#include <string>

// The day/night row's picture: the dawn before 07:00, the camp fire after.
enum class DayNightIcon { Dawn, CampFire };

struct MainWindow {
    SDL_Surface* screen = nullptr;  // belongs to SDL; replaced when the window is made anew
    // The caption last given to the window manager: it changes once a second, and each setting is
    // a round trip to the X server.
    std::string captionShown;
    Sint16 windowWidth = kNarrowWidth;
    ClockWords words;         // what the clock's rows and the caption say at this Tick
    int attackBlinkStep = 0;  // the place in the attack word's turn of eight blink steps

    CountdownRow searchRow;
    CountdownRow attackRow;
    CountdownRow dayNightRow;
    std::array<OptionRow, kOptionCount> optionRows;  // in the options' table's order

    DayNightIcon dayNightIconShown = DayNightIcon::Dawn;
    SurfacePtr dawnIcon;      // both pictures of the day/night row, loaded once
    SurfacePtr campFireIcon;

    SurfacePtr backgroundTile;  // the picture laid over the ground once, as every Tick shows it
    SurfacePtr titleImage;
    std::string dateText;
    SurfacePtr dateImage;
    // The characters the date line and the three values are composed from, one set for each line.
    GlyphSet dateGlyphs;
    GlyphSet searchGlyphs;
    GlyphSet attackGlyphs;
    GlyphSet dayNightGlyphs;
    SurfacePtr caretImage;
    std::string caretShown;
    SDL_Rect caretPos = placeAt(kValueTextX, kSearchBox.y);  // right after the search value, inside its box
    SurfacePtr arrowClosedImage;  // both pictures of the arrows, loaded once
    SurfacePtr arrowOpenImage;
    std::array<SurfacePtr, 3> creditImages;  // the credit lines, rendered once
    // A note for the player (no sound, no notifications, options not saved), in place of the
    // credit lines until noteUntil: a player started from the menu never sees standard error.
    std::array<SurfacePtr, 3> noteImages;
    std::string noteText;  // the words of the last note
    time_t noteUntil = 0;
    SurfacePtr resetButton;
    std::string drawingFailure;  // why a picture of the last frame could not be drawn; empty when all were
};

// Everything that stays from one Tick to the next: background, title, rows, lamps, reset button.
// The window must be open.
void buildMainWindow(MainWindow& window, const FontSet& fonts);

// Lays the background picture over the ground once, at its alpha. The ground and the picture never
// change, so every Tick copies this tile instead of blending the picture pixel by pixel again.
void prepareBackgroundTile(MainWindow& window, SDL_Surface* picture);

// Words the clock's numbers for this Tick (window.words; blinkSteps: the blink steps since the last
// Tick, which turn the attack's word) and renders what changed: the three rows' labels and values,
// the day/night picture, the search value or the refusal, the caret.
void renderClockRows(MainWindow& window, const FontSet& fonts, const ClockState& clock, const InputState& input,
                     int64_t blinkSteps);

// Shows the note in place of the credit lines from now for a few minutes, wrapped to their width.
void showNote(MainWindow& window, const FontSet& fonts, const std::string& text, time_t now);

// The search box white while the time is typed, grey otherwise.
void paintSearchBox(MainWindow& window, bool editing);

// The lamp that shows an option's state.
void showLamp(MainWindow& window, Option option, bool on);

// Records everything but the city panel, from the ground up; drawingFailure says afterwards whether
// a picture was left out.
void drawMainWindow(DrawList& list, MainWindow& window, const FontSet& fonts, const InputState& input, time_t now);
