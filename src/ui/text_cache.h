// Images of texts kept from one frame to the next. From one Tick to the next most of the window's
// texts are the very same: each is rendered once, at its first frame, and drawn from the kept image
// until it changes.
#pragma once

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

// Forgets the images that no frame asked for since the last sweep, so that the cache holds one
// frame's texts and no more.
void sweepTextCache(TextCache& cache);
