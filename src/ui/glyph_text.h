// Texts that change a character at a time (the date line, the countdowns), composed from images
// of their characters rendered once, instead of the whole text rendered again each second. The
// image is the very one SDL_ttf's blended rendering of the whole text gives for a face without
// kerning pairs whose first character has no negative bearing, as the digit face: each character's
// coverage laid at the place SDL_ttf lays it, covers of neighbours joined as it joins them (a bitwise
// or of the alpha), over the text's colour at alpha 0. Only the columns from the first character
// that changed onwards are composed again; the others are copied from the last image.
#pragma once

#include "ui/surface.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <unordered_map>
#include <vector>

// The characters of one face in one colour, each rendered alone at its first use, for one line of
// text.
struct GlyphSet {
    struct Glyph {
        SurfacePtr image;
        int shiftInText = 0;  // from its pen position to its image's left column within a text
        int advance = 0;
        int shiftFirst = 0;   // the same for the text's first character
    };
    TTF_Font* font = nullptr;
    SDL_Color colour{};
    std::unordered_map<Uint16, Glyph> glyphs;
    const SDL_Surface* lastMade = nullptr;  // the image last composed, the only one whose columns are kept
};

// Makes image show text (as TTF_RenderUTF8_Blended would render it), image showing shown before;
// shown becomes text. Falls back to rendering the whole text when a character cannot be composed
// (beyond the basic plane, or missing from the face).
void composeText(GlyphSet& set, TTF_Font* font, SDL_Color colour, SurfacePtr& image, std::string& shown,
                 const std::string& text);
