/*
 * Records a frame's blits and fills as operations, each with a 64-bit look, plays them back held
 * to a clip area, and finds where two frames' records differ. Looks are built by mixLook from text
 * hashes, image addresses and fill pixels. changedAreas pairs the two lists' operations by look
 * and rectangle, keeps the rectangle of each one left without a partner on either side, and joins
 * those that overlap.
 */
#include "ui/draw_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// splitmix64's finaliser: every bit of the input moves about half the output's.
Uint64 scramble(Uint64 x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Packs the rectangle into one number, 16 bits a field, so it can be compared or mixed like a
// look; x and y go through Uint16 to keep a negative value's bits, e.g. {x -1, y 2, w 3, h 4}
// gives 0xFFFF000200030004.
Uint64 lookOfRect(const SDL_Rect& r) {
    return (static_cast<Uint64>(static_cast<Uint16>(r.x)) << 48) | (static_cast<Uint64>(static_cast<Uint16>(r.y)) << 32) |
           (static_cast<Uint64>(r.w) << 16) | r.h;
}

// Rectangles are half-open: x 0 width 10 against x 10 gives 10 < 10, false, so touching edges do
// not overlap, and an empty rectangle overlaps nothing.
bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The part of the rectangle inside the window; false when none is.
bool insideWindow(const SDL_Rect& r, int width, int height, SDL_Rect& inside) {
    const int left = std::max<int>(r.x, 0);
    const int top = std::max<int>(r.y, 0);
    const int right = std::min<int>(r.x + r.w, width);
    const int bottom = std::min<int>(r.y + r.h, height);
    if (right <= left || bottom <= top) {
        return false;
    }
    inside = SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
                      static_cast<Uint16>(bottom - top)};
    return true;
}

// The bounding box of both, which may cover pixels neither holds: (0,0,2,2) with (8,8,2,2) gives
// (0,0,10,10).
SDL_Rect joined(const SDL_Rect& a, const SDL_Rect& b) {
    const int left = std::min<int>(a.x, b.x);
    const int top = std::min<int>(a.y, b.y);
    const int right = std::max<int>(a.x + a.w, b.x + b.w);
    const int bottom = std::max<int>(a.y + a.h, b.y + b.h);
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
                    static_cast<Uint16>(bottom - top)};
}

// Each operation known by its look and its place, with its index.
std::vector<std::pair<Uint64, std::size_t>> keysOf(const DrawList& list) {
    std::vector<std::pair<Uint64, std::size_t>> keys;
    keys.reserve(list.ops.size());
    for (std::size_t i = 0; i < list.ops.size(); ++i) {
        keys.emplace_back(mixLook(list.ops[i].look, lookOfRect(list.ops[i].rect)), i);
    }
    // Sorting on the key, then the index, lines up equal operations in drawing order, so
    // changedAreas can pair them one for one: one drawn twice in a frame and once in the other
    // leaves one copy unpaired.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

Uint64 mixLook(Uint64 look, Uint64 more) {
    return scramble(look ^ scramble(more));
}

Uint64 lookOfText(const std::string& text, SDL_Color colour) {
    // FNV-1a over the words, then the colour.
    Uint64 h = 0xCBF29CE484222325ULL;
    for (const char c : text) {
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return mixLook(h, (static_cast<Uint64>(colour.r) << 16) | (static_cast<Uint64>(colour.g) << 8) | colour.b);
}

bool drawImage(DrawList& list, SDL_Surface* image, int x, int y, Uint64 look) {
    if (image == nullptr) {
        return false;
    }
    DrawOp op;
    op.rect = SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(image->w),
                       static_cast<Uint16>(image->h)};
    // Mixing in the surface's address makes another image at the same place count as a change even
    // under the same caller's look.
    op.look = mixLook(look, static_cast<Uint64>(reinterpret_cast<std::uintptr_t>(image)));
    op.image = image;
    list.ops.push_back(op);
    return true;
}

void drawFill(DrawList& list, SDL_Rect rect, Uint32 pixel) {
    DrawOp op;
    op.rect = rect;
    op.look = mixLook(0x46494C4CULL, pixel);  // a fill differs from any image by its first word
    op.pixel = pixel;
    list.ops.push_back(op);
}

void playDrawList(DrawList& list, SDL_Surface* screen, const SDL_Rect* area) {
    // With a null area SDL clips to the whole screen; the clip is reset afterwards so later
    // drawing on the screen is not held to this area.
    SDL_SetClipRect(screen, area);
    for (const DrawOp& op : list.ops) {
        if (area != nullptr && !overlap(op.rect, *area)) {
            continue;
        }
        SDL_Rect rect = op.rect;  // SDL moves a clipped rectangle
        if (op.image == nullptr) {
            SDL_FillRect(screen, &rect, op.pixel);
        } else if (SDL_UpperBlit(op.image, nullptr, screen, &rect) != 0) {
            list.failure = SDL_GetError();
        }
    }
    SDL_SetClipRect(screen, nullptr);
}

std::vector<SDL_Rect> changedAreas(const DrawList& before, const DrawList& now, int width, int height) {
    std::vector<SDL_Rect> areas;
    auto add = [&](const SDL_Rect& rect) {
        SDL_Rect area;
        if (insideWindow(rect, width, height, area)) {
            areas.push_back(area);
        }
    };
    // A frame like the last draws the same operations in the same order: no sort needed.
    if (before.ops.size() == now.ops.size()) {
        bool same = true;
        for (std::size_t i = 0; same && i < now.ops.size(); ++i) {
            const DrawOp& a = before.ops[i];
            const DrawOp& b = now.ops[i];
            // Any operation that moved in the order falls through to the keyed comparison, even
            // when the same set is drawn.
            same = a.look == b.look && lookOfRect(a.rect) == lookOfRect(b.rect);
        }
        if (same) {
            return areas;
        }
    }
    // Both sorted key lists are walked as in a merge: a key smaller than the other side's has no
    // partner and its rectangle is a changed area, and equal keys pair off.
    const auto was = keysOf(before);
    const auto is = keysOf(now);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < was.size() || j < is.size()) {
        if (j == is.size() || (i < was.size() && was[i].first < is[j].first)) {
            add(before.ops[was[i++].second].rect);
        } else if (i == was.size() || is[j].first < was[i].first) {
            add(now.ops[is[j++].second].rect);
        } else {
            ++i;
            ++j;
        }
    }
    // Overlapping areas become one, so that no pixel is painted or sent twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < areas.size() && !merged; ++a) {
            for (std::size_t b = a + 1; b < areas.size(); ++b) {
                if (overlap(areas[a], areas[b])) {
                    areas[a] = joined(areas[a], areas[b]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                    break;
                }
            }
        }
    }
    return areas;
}
