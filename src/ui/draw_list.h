// What a frame draws, recorded before any pixel is touched: each blit and fill with the rectangle it
// may touch and a look, a 64-bit summary of what it draws there. Two frames' lists compared tell
// where the window can differ (changedAreas); only there is the list played onto the screen, each
// area from the ground up, so that what is presented is what a whole repaint would give.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct DrawOp {
    SDL_Rect rect{};               // every pixel the operation may touch
    Uint64 look = 0;               // equal looks at equal rectangles draw equal pixels
    SDL_Surface* image = nullptr;  // blitted whole at the rectangle's corner; none: a fill of pixel
    Uint32 pixel = 0;
};

struct DrawList {
    std::vector<DrawOp> ops;  // in drawing order
    std::string failure;      // why an image could not be blitted when the list was last played
};

// Looks of what is drawn: a text in a colour, or anything told by a number (an image's state, a
// count of its changes).
Uint64 lookOfText(const std::string& text, SDL_Color colour);
Uint64 mixLook(Uint64 look, Uint64 more);

// Records the whole image at (x, y), its look being `look` and the image's own identity and size: an
// image kept unchanged for the window's life needs no look of its own, one whose pixels change says
// what it shows (its words and colour, its state). False for no image, which the caller reports.
bool drawImage(DrawList& list, SDL_Surface* image, int x, int y, Uint64 look = 0);

// Records a fill of the rectangle.
void drawFill(DrawList& list, SDL_Rect rect, Uint32 pixel);

// Plays the operations that reach `area` onto the screen, held to it (none: the whole screen).
void playDrawList(DrawList& list, SDL_Surface* screen, const SDL_Rect* area);

// The areas of a width × height window where the two lists may draw different pixels: the
// rectangle of each operation found in one list and not in the other, overlapping ones joined.
std::vector<SDL_Rect> changedAreas(const DrawList& before, const DrawList& now, int width, int height);
