// The boxes a frame is repainted by: each named, with the rectangle that holds every pixel of what it
// shows. A box whose content changed is painted again within its rectangle, from the ground up, by
// the very drawing that paints the whole window, so the frame is the one a whole repaint would give.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>

enum class FrameBox {
    Date,           // the date line, which turns every second
    SearchValue,    // the search value, the caret and the edit frame
    AttackRow,      // the attack row's label
    AttackValue,
    DayNightRow,    // the day/night row's picture and label
    DayNightValue,
    Options,        // the four lamps
    CityPanel,      // everything right of the clock area while the city panel is open
};
constexpr std::size_t kFrameBoxCount = 8;

struct NamedBox {
    FrameBox box;
    const char* name;
    SDL_Rect rect;
};

// Rows run from x 0 to the separators (455); values from their box (320) past its right edge,
// where a wide text may reach; heights take the digit face's whole line.
inline constexpr std::array<NamedBox, kFrameBoxCount> kFrameBoxes{{
    {FrameBox::Date, "date", {40, 88, 415, 34}},
    {FrameBox::SearchValue, "search value", {317, 140, 113, 34}},
    {FrameBox::AttackRow, "attack row", {0, 172, 455, 32}},
    {FrameBox::AttackValue, "attack value", {320, 172, 110, 32}},
    {FrameBox::DayNightRow, "day/night row", {0, 202, 455, 32}},
    {FrameBox::DayNightValue, "day/night value", {320, 202, 110, 32}},
    {FrameBox::Options, "options", {0, 300, 455, 90}},
    {FrameBox::CityPanel, "city panel", {476, 0, 492, 480}},
}};

inline const SDL_Rect& frameBoxRect(FrameBox box) {
    return kFrameBoxes[static_cast<std::size_t>(box)].rect;
}
