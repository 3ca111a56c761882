#include "ui/widgets.h"

#include "base/text.h"

#include <algorithm>

namespace {

constexpr const char* kEllipsis = "…";

int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    if (!text.empty()) {
        TTF_SizeUTF8(font, text.c_str(), &width, nullptr);
    }
    return width;
}

// Every character the faces draw is at least a pixel wide, so a box maxWidth pixels wide never shows
// more than maxWidth of them: nothing longer is ever handed to the font library, whose measure of a
// text costs its length in time and stack.
std::size_t measuredCharacters(int maxWidth) {
    return static_cast<std::size_t>(std::max(maxWidth, 0)) + 1;
}

// The byte offsets at which a UTF-8 character starts, and the text's end: the places it may be cut.
std::vector<std::size_t> characterBoundaries(const std::string& text) {
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            boundaries.push_back(i);
        }
    }
    boundaries.push_back(text.size());
    return boundaries;
}

}  // namespace

// Boxes share the window's pixel format, so a colour mapped for the window fills them right and
// their blits are plain copies.
SurfacePtr createSurfaceLike(SDL_Surface* screen, int width, int height) {
    if (screen == nullptr) {
        return createSurface(width, height);
    }
    const SDL_PixelFormat* f = screen->format;
    return SurfacePtr(SDL_CreateRGBSurface(SDL_HWSURFACE, width, height, 32, f->Rmask, f->Gmask,
                                           f->Bmask, 0));
}

Uint32 mapColour(SDL_Surface* surface, SDL_Color colour) {
    return SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
}

void buildCountdownRow(CountdownRow& row, SDL_Surface* screen, TTF_Font* rowFont, int rowY,
                       const std::string& iconName, const std::string& labelText, SDL_Color colour) {
    row.iconPos = placeAt(kRowIconX, rowY);
    row.icon.reset();
    if (!iconName.empty()) {
        row.icon = loadPicture("img/" + iconName);
    }
    row.labelPos = placeAt(kRowLabelX, rowY);
    row.label.reset();
    row.label = renderText(rowFont, labelText, colour);
    row.labelText = labelText;
    row.boxRect = valueBoxOfRow(rowY);
    row.valuePos = placeAt(kValueTextX, row.boxRect.y);
    row.box.reset();
    row.box = createSurfaceLike(screen, row.boxRect.w, row.boxRect.h);
    if (row.box && screen != nullptr) {
        row.boxPixel = mapColour(screen, kBoxGrey);
        SDL_FillRect(row.box.get(), nullptr, row.boxPixel);
    }
}

SurfacePtr loadLamp(bool on) {
    SurfacePtr lamp = loadPicture(on ? "img/h_deco.bmp" : "img/item_lamp.bmp");
    keyOutBlue(lamp.get());
    return lamp;
}

SDL_Surface* shownLamp(const OptionRow& row) {
    return row.lit ? row.lampOn.get() : row.lampOff.get();
}

void buildOptionRow(OptionRow& row, std::size_t index, TTF_Font* optionFont, SDL_Color colour,
                    const std::string& labelText) {
    row.lampOff = loadLamp(false);
    row.lampOn = loadLamp(true);
    row.lit = false;
    row.lampPos = lampOfRow(index);
    row.labelPos = optionLabelOfRow(index);
    row.label = renderText(optionFont, labelText, colour);
}

void drawFilledRect(DrawList& list, int x, int y, int height, int width, Uint32 pixel) {
    // Filling the target directly paints the same pixels as blitting an opaque filled surface.
    drawFill(list, SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
                            static_cast<Uint16>(height)},
             pixel);
}

void drawCountdownRow(DrawList& list, const CountdownRow& row) {
    drawImage(list, row.icon.get(), row.iconPos.x, row.iconPos.y, row.iconLook);
    drawImage(list, row.label.get(), row.labelPos.x, row.labelPos.y, lookOfText(row.labelText, kWhite));
    drawImage(list, row.box.get(), row.boxRect.x, row.boxRect.y, row.boxPixel);
}

bool fitsWidth(TTF_Font* font, const std::string& text, int maxWidth) {
    const std::string measured = firstCharacters(text, measuredCharacters(maxWidth));
    return measured.size() == text.size() && textWidth(font, measured) <= maxWidth;
}

std::string fitText(TTF_Font* font, const std::string& whole, int maxWidth, const std::string& longTail) {
    if (font == nullptr) {
        return whole + longTail;
    }
    const std::string text = firstCharacters(whole, measuredCharacters(maxWidth));
    const std::string tail = firstCharacters(longTail, measuredCharacters(maxWidth));
    const bool cut = text.size() < whole.size() || tail.size() < longTail.size();
    if (!cut && textWidth(font, text + tail) <= maxWidth) {
        return text + tail;
    }
    if (textWidth(font, kEllipsis + tail) > maxWidth) {
        return tail.empty() ? std::string() : fitText(font, text + tail, maxWidth);
    }
    // The longest start of the text that still fits before the "…" and the tail. The empty start
    // fits; the whole text does not, or was cut before it was measured and then may fit with "…".
    const std::vector<std::size_t> boundaries = characterBoundaries(text);
    if (cut && textWidth(font, text + kEllipsis + tail) <= maxWidth) {
        return text + kEllipsis + tail;
    }
    std::size_t fits = 0;
    std::size_t tooLong = boundaries.size() - 1;
    while (tooLong - fits > 1) {
        const std::size_t middle = (fits + tooLong) / 2;
        if (textWidth(font, text.substr(0, boundaries[middle]) + kEllipsis + tail) <= maxWidth) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    std::string start = text.substr(0, boundaries[fits]);
    while (!start.empty() && start.back() == ' ') {
        start.pop_back();
    }
    return start + kEllipsis + tail;
}

std::vector<std::string> wrapText(TTF_Font* font, const std::string& text, int maxWidth,
                                  std::size_t maxLines) {
    std::vector<std::string> lines;
    // More than the lines can hold is never measured; one character more than they hold keeps what
    // is left too long for the last line, which so ends with "…".
    std::string rest = firstCharacters(text, maxLines * measuredCharacters(maxWidth) + 1);
    while (font != nullptr && lines.size() + 1 < maxLines && textWidth(font, rest) > maxWidth) {
        // A line ends before a space, which is dropped, or after a '/' of a word too wide for a line
        // of its own: a path, which would otherwise be cut.
        std::size_t end = std::string::npos;
        std::size_t wordStart = 0;
        bool longWord = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (i == wordStart) {
                const std::size_t wordEnd = rest.find(' ', i);
                longWord = textWidth(font, rest.substr(i, wordEnd - i)) > maxWidth;
            }
            std::size_t candidate = std::string::npos;
            if (rest[i] == ' ') {
                candidate = i;
                wordStart = i + 1;
            } else if (rest[i] == '/' && longWord) {
                candidate = i + 1;
            }
            if (candidate == std::string::npos || candidate == 0) {
                continue;
            }
            if (textWidth(font, rest.substr(0, candidate)) > maxWidth) {
                break;
            }
            end = candidate;
        }
        if (end == std::string::npos) {
            break;  // a first word too long for a line of its own is cut where it stands
        }
        lines.push_back(rest.substr(0, end));
        const std::size_t next = rest.find_first_not_of(' ', end);
        rest.erase(0, next == std::string::npos ? rest.size() : next);
    }
    lines.push_back(fitText(font, rest, maxWidth));
    return lines;
}

bool drawTranslucentBox(DrawList& list, SDL_Surface* screen, SurfacePtr& slot, const SDL_Rect& pos, Uint32 pixel) {
    if (!slot || slot->w != pos.w || slot->h != pos.h) {
        slot.reset();
        slot = createSurfaceLike(screen, pos.w, pos.h);
        if (slot) {
            SDL_FillRect(slot.get(), nullptr, pixel);
            SDL_SetAlpha(slot.get(), SDL_SRCALPHA, kPanelBoxAlpha);
        }
    }
    if (!drawImage(list, slot.get(), pos.x, pos.y, mixLook(pixel, kPanelBoxAlpha))) {
        SDL_SetError("SDL_CreateRGBSurface: no box of %dx%d", pos.w, pos.h);
        return false;
    }
    return true;
}
