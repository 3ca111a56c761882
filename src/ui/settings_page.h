// The settings page, in the area the lower arrow opens: the player's values, each edited in place,
// the program's version and its standing.
#pragma once

#include "ui/draw_list.h"
#include "ui/fonts.h"
#include "ui/input.h"
#include "ui/player_fields.h"
#include "ui/text_cache.h"

#include <SDL.h>

#include <array>
#include <string>

struct SettingsPage {
    // Each field's value as its file holds it, read when the page opens and after each save.
    std::array<std::string, kPlayerFieldCount> saved;
    FieldStatus status = FieldStatus::Quiet;  // what the last action on a field came to
    int statusRow = -1;                       // the field it concerns
    std::string version;                      // the program's, as --version says it
    TextCache texts;
};

// What a field's box shows: its value (a key masked), the text being typed (a key masked too), or
// what an empty field stands for; and whether that is the empty field's words.
struct FieldShown {
    std::string text;
    bool placeholder = false;
};
FieldShown fieldShown(const SettingsPage& page, const InputState& input, std::size_t row);

// The page's line about the last action on a field, in the player's words.
std::string fieldStatusText(FieldStatus status, std::size_t row);

// The lines at the page's foot.
std::string versionLine(const std::string& version);
std::string standingLine();

// Records the page's drawing in the window made for the screen.
void drawSettingsPage(DrawList& list, SDL_Surface* screen, SettingsPage& page, const FontSet& fonts,
                      const InputState& input);
