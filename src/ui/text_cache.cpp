#include "ui/text_cache.h"

#include "ui/widgets.h"

SDL_Surface* cachedText(TextCache& cache, TTF_Font* font, const std::string& text, SDL_Color colour,
                        int maxWidth) {
    std::string key = text;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
    key.append(reinterpret_cast<const char*>(&colour), 3);
    key.append(reinterpret_cast<const char*>(&maxWidth), sizeof maxWidth);
    TextCache::Entry& entry = cache.entries[key];
    if (!entry.image) {
        entry.image = renderText(font, maxWidth > 0 ? fitText(font, text, maxWidth) : text, colour);
    }
    entry.used = true;
    return entry.image.get();
}

void sweepTextCache(TextCache& cache) {
    for (auto entry = cache.entries.begin(); entry != cache.entries.end();) {
        if (entry->second.used) {
            entry->second.used = false;
            ++entry;
        } else {
            entry = cache.entries.erase(entry);
        }
    }
}
