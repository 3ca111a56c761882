/*
 * Renders each text once and keeps its image, keyed by its bytes, font address, colour and fitting
 * width, marking it used at each lookup. A sweep then frees every entry not looked up since the
 * previous sweep and clears the marks of the rest.
 */
#include "ui/text_cache.h"

#include "ui/widgets.h"

#include <cstdint>

SDL_Surface* cachedText(TextCache& cache, TTF_Font* font, const std::string& text, SDL_Color colour,
                        int maxWidth) {
    std::string key = text;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
    // Only r, g and b enter the key, so colours differing in their fourth byte share one image.
    key.append(reinterpret_cast<const char*>(&colour), 3);
    key.append(reinterpret_cast<const char*>(&maxWidth), sizeof maxWidth);
    TextCache::Entry& entry = cache.entries[key];
    // operator[] creates an empty entry on first use. A text that renders to none, such as an
    // empty text or one with no font, is tried again at each lookup.
    if (!entry.image) {
        entry.image = renderText(font, maxWidth > 0 ? fitText(font, text, maxWidth) : text, colour);
    }
    entry.used = true;
    return entry.image.get();
}

bool drawCachedText(DrawList& list, TextCache& cache, TTF_Font* font, const std::string& text, SDL_Color colour,
                    const SDL_Rect& pos, int maxWidth) {
    SDL_Surface* image = cachedText(cache, font, text, colour, maxWidth);
    // The look mixes the same parts the key holds: words, colour, font address and width.
    const Uint64 look = mixLook(mixLook(lookOfText(text, colour), reinterpret_cast<std::uintptr_t>(font)),
                                static_cast<Uint64>(maxWidth));
    return drawImage(list, image, pos.x, pos.y, look);
}

void sweepTextCache(TextCache& cache) {
    for (auto entry = cache.entries.begin(); entry != cache.entries.end();) {
        if (entry->second.used) {
            entry->second.used = false;
            ++entry;
        } else {
            // erase returns the next iterator, so the walk goes on without skipping or
            // invalidating entries.
            entry = cache.entries.erase(entry);
        }
    }
}
