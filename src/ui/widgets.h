// The two widget records of the main window and the drawing operations every screen part uses.
#pragma once

#include "ui/draw_list.h"
#include "ui/layout.h"
#include "ui/surface.h"

#include <string>
#include <vector>

// One countdown line: icon, label, grey value box, and the value text drawn over the box.
// Its places follow the layout table from the row's y.
struct CountdownRow {
    SDL_Rect iconPos{};    // the icon stands here
    SurfacePtr icon;       // none when the icon name was empty
    Uint64 iconLook = 0;   // what the icon shows, when it is made anew mid-run
    SurfacePtr label;      // none when the label is empty
    std::string labelText;  // what label shows, so that it is rendered again only when it changes
    SDL_Rect labelPos{};
    SurfacePtr box;        // grey; white while the search time is typed
    Uint32 boxPixel = 0;   // the colour box is filled with
    SDL_Rect boxRect{};
    SurfacePtr valueText;  // rendered again when the value changes
    std::string valueShown;
    SDL_Rect valuePos{};   // inside the box
};

// One switchable option: a lamp and its label.
struct OptionRow {
    // Both pictures are loaded with the row, so that switching reads nothing from the disk and
    // cannot fail mid-run. Blue is transparent in each.
    SurfacePtr lampOff;  // img/item_lamp.bmp
    SurfacePtr lampOn;   // img/h_deco.bmp
    bool lit = false;
    SDL_Rect lampPos{};
    SurfacePtr label;
    SDL_Rect labelPos{};
};

// Fills every field but valueText. The icon name is relative to img/ and may be empty.
void buildCountdownRow(CountdownRow& row, SDL_Surface* screen, TTF_Font* rowFont, int rowY,
                       const std::string& iconName, const std::string& labelText, SDL_Color colour);

// The option of the table's row `index`, its lamp off.
void buildOptionRow(OptionRow& row, std::size_t index, TTF_Font* optionFont, SDL_Color colour,
                    const std::string& labelText);

// Loads the lamp that shows the option's state, with its blue keyed out.
SurfacePtr loadLamp(bool on);

// The lamp the row shows now.
SDL_Surface* shownLamp(const OptionRow& row);

// Height before width, as the window's lines and bars are described: width 1 is a vertical line.
void drawFilledRect(DrawList& list, int x, int y, int height, int width, Uint32 pixel);

// Icon, label and box of the row; a part that is none is left out.
void drawCountdownRow(DrawList& list, const CountdownRow& row);

// Whether the text stands whole within maxWidth pixels of the font; a text longer than any box can
// hold is not measured.
bool fitsWidth(TTF_Font* font, const std::string& text, int maxWidth);

// The text as it fits in maxWidth pixels of the font: whole when it fits, otherwise cut at a
// character boundary and ended with "…". A tail is kept whole after the "…" while it fits itself.
std::string fitText(TTF_Font* font, const std::string& text, int maxWidth,
                    const std::string& tail = "");

// The text's words over at most maxLines lines of maxWidth pixels, a word too wide for a line of
// its own broken after a '/'; what does not fit is cut from the last line as fitText cuts.
std::vector<std::string> wrapText(TTF_Font* font, const std::string& text, int maxWidth,
                                  std::size_t maxLines);

// A box at alpha 50/255 at pos, through the caller's slot, which keeps the surface while the box
// keeps its size: one slot for each box a frame draws.
bool drawTranslucentBox(DrawList& list, SDL_Surface* screen, SurfacePtr& slot, const SDL_Rect& pos, Uint32 pixel);

Uint32 mapColour(SDL_Surface* surface, SDL_Color colour);

// A surface in the window's pixel format, so that blits onto the window need no conversion.
SurfacePtr createSurfaceLike(SDL_Surface* screen, int width, int height);
