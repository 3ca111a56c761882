/*
 * Composes a line of text from per-character images cached in a GlyphSet, so that a changed text
 * reuses the columns of the previous image left of its first changed character. decodeUtf8 turns
 * the text into 16-bit codes, glyphOf renders and measures each character once per font and
 * colour, and placeText lays the images out by advance and bearing. composeText paints them onto a
 * ground of the text colour. Whatever it cannot compose goes to renderText, and set.lastMade marks
 * the image the set itself made, the only one whose columns may be reused.
 */
#include "ui/glyph_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The text's characters, or false when one lies beyond what the face's character images cover.
bool decodeUtf8(const std::string& text, std::vector<Uint16>& out) {
    // Only one- to three-byte sequences pass, since each code must fit the Uint16 SDL_ttf's glyph
    // calls take; a four-byte lead, a stray continuation byte, a cut-short sequence or a NUL fails
    // the whole text. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 1;
        if (byte < 0x80) {
            code = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1Fu;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0Fu;
            length = 3;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code == 0 || code > 0xFFFF) {
            return false;
        }
        out.push_back(static_cast<Uint16>(code));
        i += length;
    }
    return true;
}

// The reverse of decodeUtf8 for one code, for TTF_RenderUTF8_Blended: 0xE9 gives C3 A9.
std::string utf8Of(Uint16 code) {
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

// A character's image alone, and where SDL_ttf lays its coverage: at the pen position plus the
// glyph's left bearing, except that a first character with a negative bearing starts the text.
const GlyphSet::Glyph* glyphOf(GlyphSet& set, Uint16 code) {
    auto found = set.glyphs.find(code);
    if (found != set.glyphs.end()) {
        return found->second.image ? &found->second : nullptr;
    }
    // The entry exists before the face is asked, so a character that cannot be measured or
    // rendered stays cached with no image and later lookups return null without asking again.
    GlyphSet::Glyph& glyph = set.glyphs[code];
    int minx = 0;
    int maxx = 0;
    int miny = 0;
    int maxy = 0;
    if (TTF_GlyphMetrics(set.font, code, &minx, &maxx, &miny, &maxy, &glyph.advance) != 0) {
        return nullptr;
    }
    glyph.image.reset(TTF_RenderUTF8_Blended(set.font, utf8Of(code).c_str(), set.colour));
    // Composition copies and ORs whole 32-bit pixels, so an image of any other depth counts as a
    // failure.
    if (!glyph.image || glyph.image->format->BytesPerPixel != 4) {
        glyph.image.reset();
        return nullptr;
    }
    // Alone, the coverage starts at the bearing when it is positive, at column 0 otherwise.
    const int aloneLeft = std::max(minx, 0);
    // For a bearing of 2 both shifts are 0 and the image sits at the pen; for a bearing of -3
    // shiftInText is -3, so within a text the image starts three columns left of the pen.
    glyph.shiftInText = minx - aloneLeft;
    glyph.shiftFirst = (minx < 0 ? 0 : minx) - aloneLeft;
    return &glyph;
}

struct Placed {
    const GlyphSet::Glyph* glyph;
    int left;  // the column of the glyph's image's left edge within the text's image
};

bool placeText(GlyphSet& set, const std::vector<Uint16>& codes, std::vector<Placed>& placed) {
    placed.clear();
    int pen = 0;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const GlyphSet::Glyph* glyph = glyphOf(set, codes[k]);
        if (glyph == nullptr) {
            return false;
        }
        if (k == 0 && glyph->shiftFirst != glyph->shiftInText) {
            pen = -glyph->shiftInText;  // the negative bearing SDL_ttf moves the text by
        }
        placed.push_back({glyph, pen + (k == 0 ? glyph->shiftFirst : glyph->shiftInText)});
        pen += glyph->advance;
    }
    return true;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

void composeText(GlyphSet& set, TTF_Font* font, SDL_Color colour, SurfacePtr& image, std::string& shown,
                 const std::string& text) {
    if (image && shown == text) {
        return;
    }
    // Cached images carry the font and colour they were rendered with, so a change of either
    // empties the cache; the colour's fourth field is not compared.
    if (set.font != font || !sameColour(set.colour, colour)) {
        set.glyphs.clear();
        set.font = font;
        set.colour = colour;
        image.reset();  // drawn with other glyphs: nothing of it can be kept
    }
    std::vector<Uint16> codes;
    std::vector<Placed> placed;
    int width = 0;
    // TTF_SizeUTF8's width of the whole text sets the composed image's width; an empty text, no
    // font, an undecodable text or a character with no image goes to renderText instead, and
    // lastMade is cleared since that image's columns match no glyph positions.
    const bool composable = font != nullptr && !text.empty() && decodeUtf8(text, codes) &&
                            placeText(set, codes, placed) && TTF_SizeUTF8(font, text.c_str(), &width, nullptr) == 0 &&
                            width > 0;
    if (!composable) {
        image = renderText(font, text, colour);
        shown = text;
        set.lastMade = nullptr;
        return;
    }
    const int height = placed.front().glyph->image->h;

    // The columns left of every character that changed, in the old text or the new, are the old
    // image's; the rest is composed again from the ground.
    int kept = 0;
    SDL_Surface* old = image.get();
    std::vector<Uint16> oldCodes;
    std::vector<Placed> oldPlaced;
    // Columns are reused only from an image this set composed, of the same height and depth, whose
    // old text still lays out.
    if (old != nullptr && old == set.lastMade && old->h == height && old->format->BytesPerPixel == 4 && decodeUtf8(shown, oldCodes) &&
        placeText(set, oldCodes, oldPlaced)) {
        // first is the first differing character; kept is the leftmost column any glyph from there
        // on touches in either text, so a removed glyph's pixels are cleared and a new one starts
        // on ground. From "12:05" to "12:06", first is 4 and kept the smaller left edge of the old
        // 5 and new 6; first 0 keeps nothing.
        std::size_t first = 0;
        while (first < codes.size() && first < oldCodes.size() && codes[first] == oldCodes[first]) {
            ++first;
        }
        kept = std::min(width, old->w);
        for (std::size_t k = first; k < placed.size(); ++k) {
            kept = std::min(kept, placed[k].left);
        }
        for (std::size_t k = first; k < oldPlaced.size(); ++k) {
            kept = std::min(kept, oldPlaced[k].left);
        }
        kept = first == 0 ? 0 : std::max(kept, 0);
    }
    shown = text;

    SurfacePtr fresh;
    SDL_Surface* target = old;
    // The old image is edited in place when its size matches and columns are kept; otherwise a
    // fresh 32-bit ARGB surface is made and any kept columns are copied into it.
    if (old == nullptr || old->w != width || old->h != height || kept == 0) {
        fresh.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                         0xFF000000));
        if (!fresh) {
            // shown already names the new text, so the rendered image stands for it.
            image = renderText(font, text, colour);
            set.lastMade = nullptr;
            return;
        }
        target = fresh.get();
    }
    // The ground is the text colour with an alpha of zero; glyph pixels are ORed onto it.
    const Uint32 ground = (static_cast<Uint32>(colour.r) << 16) | (static_cast<Uint32>(colour.g) << 8) | colour.b;
    auto* pixels = static_cast<Uint8*>(target->pixels);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * target->pitch);
        if (target != old && kept > 0) {
            std::memcpy(row, static_cast<const Uint8*>(old->pixels) + static_cast<std::ptrdiff_t>(y) * old->pitch,
                        static_cast<std::size_t>(kept) * 4);
        }
        std::fill(row + kept, row + width, ground);
    }
    for (const Placed& piece : placed) {
        const SDL_Surface* glyph = piece.glyph->image.get();
        // Every glyph, those before the first change too, is painted again, but only on its
        // columns that fall from kept up to the width, so one straddling kept is redrawn on the
        // cleared part alone.
        const int from = std::max(kept - piece.left, 0);
        const int to = std::min(glyph->w, width - piece.left);
        const int rows = std::min(glyph->h, height);
        for (int y = 0; y < rows && from < to; ++y) {
            const auto* source = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * glyph->pitch);
            auto* row = reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * target->pitch);
            for (int x = from; x < to; ++x) {
                row[piece.left + x] |= source[x];
            }
        }
    }
    if (fresh) {
        image = std::move(fresh);
    }
    // Marks this image as composed here, so the next call may reuse its columns.
    set.lastMade = image.get();
}
