// Images of texts kept from one frame to the next. A panel's drawing is recorded at every frame,
// and from one frame to the next most of its texts are the very same: each is rendered once, at
// its first frame, and drawn from the kept image until it changes.
#pragma once

#include "ui/draw_list.h"
#include "ui/surface.h"

#include <string>
#include <unordered_map>

// The texts of a panel of lines, each known by its words, face, colour and the
// width it was fitted to.
struct TextCache {
    struct Entry {
        SurfacePtr image;
        bool used = false;
    };
    std::unordered_map<std::string, Entry> entries;
};

// The image of the text as fitText fits it within maxWidth pixels (none: 0), rendered at its first
// use since the last sweep.
SDL_Surface* cachedText(TextCache& cache, TTF_Font* font, const std::string& text, SDL_Color colour,
                        int maxWidth = 0);

// Records the cached text's image at pos (its look: the words, face, colour and width); false when
// there is no image, for an empty text or a missing face.
bool drawCachedText(DrawList& list, TextCache& cache, TTF_Font* font, const std::string& text, SDL_Color colour,
                    const SDL_Rect& pos, int maxWidth = 0);

// Forgets the images that no frame asked for since the last sweep, so that the cache holds one
// frame's texts and no more.
void sweepTextCache(TextCache& cache);
