// The boxes a frame is repainted by: each named, with the rectangle that holds every pixel of what it
// shows. A box whose content changed is painted again within its rectangle, from the ground up, by
// the very drawing that paints the whole window, so the frame is the one a whole repaint would give.
#pragma once

#include "ui/layout.h"

#include <SDL.h>

#include <array>
#include <cstddef>

enum class FrameBox {
    Date,           // the date line, which turns every second
    SearchValue,    // the search value or a refusal, the caret and the edit frame
    AttackRow,      // the attack row's label
    AttackValue,
    DayNightRow,    // the day/night row's picture and label
    DayNightValue,
    Options,        // the lamps
    Credits,        // the credit lines, or a note for the player in their place
    CityPanel,      // everything right of the clock area while the city panel is open
};
constexpr std::size_t kFrameBoxCount = 9;

struct NamedBox {
    FrameBox box;
    const char* name;
    SDL_Rect rect;
};

// Rows run from x 0 to the closed separator; values from just left of their box past its right
// edge, where a wide text may reach; heights take the digit face's whole line above and below the
// row's place.
constexpr int kRowBoxRise = 8;       // from a row's place up to the top of its tallest picture
constexpr int kRowBoxHeight = 32;
constexpr int kValueAreaLeft = kValueBoxX - 3;
constexpr int kValueAreaWidth = 113;
constexpr int kOptionsRise = 5;
constexpr int kOptionsHeight = 90;
constexpr int kCreditsRise = 5;

constexpr SDL_Rect rowBoxAt(int rowY) {
    return placeAt(0, rowY - kRowBoxRise, kClosedSeparatorX, kRowBoxHeight);
}
constexpr SDL_Rect valueAreaAt(int rowY) {
    return placeAt(kValueAreaLeft, rowY - kRowBoxRise, kValueAreaWidth, kRowBoxHeight);
}

inline constexpr std::array<NamedBox, kFrameBoxCount> kFrameBoxes{{
    {FrameBox::Date, "date", placeAt(kDatePos.x, kDatePos.y - 2, kClosedSeparatorX - kDatePos.x, 34)},
    {FrameBox::SearchValue, "search value", placeAt(kValueAreaLeft, kSearchRowY - 10, kValueAreaWidth, 34)},
    {FrameBox::AttackRow, "attack row", rowBoxAt(kAttackRowY)},
    {FrameBox::AttackValue, "attack value", valueAreaAt(kAttackRowY)},
    {FrameBox::DayNightRow, "day/night row", rowBoxAt(kDayNightRowY)},
    {FrameBox::DayNightValue, "day/night value", valueAreaAt(kDayNightRowY)},
    {FrameBox::Options, "options", placeAt(0, kFirstOptionY - kOptionsRise, kClosedSeparatorX, kOptionsHeight)},
    {FrameBox::Credits, "credits",
     placeAt(0, kCreditLines[0].pos.y - kCreditsRise, kClosedSeparatorX,
             kWindowHeight - kCreditLines[0].pos.y + kCreditsRise)},
    {FrameBox::CityPanel, "city panel",
     placeAt(kOpenSeparatorX + 1, 0, kWideWidth - kOpenSeparatorX - 1, kWindowHeight)},
}};

inline const SDL_Rect& frameBoxRect(FrameBox box) {
    return kFrameBoxes[static_cast<std::size_t>(box)].rect;
}
