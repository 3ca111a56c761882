/*
 * Opens the window's seven faces from fixed paths and point sizes, and releases them again.
 */
#include "ui/fonts.h"

#include "base/fatal.h"
#include "base/log_words.h"

namespace {

FontPtr openFont(const char* path, int points) {
    FontPtr font(TTF_OpenFont(path, points));
    if (!font) {
        // A face that will not open goes to fatalError with status 1, its path and SDL's error,
        // before any later face is tried.
        fatalError(1, "%s\n", logWords(LogEvent::FontUnloadable, {path, "", SDL_GetError()}).c_str());
    }
    return font;
}

}  // namespace

void openFontSet(FontSet& fonts) {
    fonts.titleFont = openFont("polices/exo2_stencil.ttf", 35);
    fonts.digitFont = openFont("polices/digital_7.ttf", 25);
    fonts.rowFont = openFont("polices/octin_prison_free.ttf", 15);
    fonts.optionFont = openFont("polices/octin_prison_free.ttf", 12);
    fonts.panelFont = openFont("polices/harabara.ttf", 11);
    fonts.panelHeadingFont = openFont("polices/harabara.ttf", 16);
    fonts.creditFont = openFont("polices/WolfsRain.ttf", 14);
}

void closeFontSet(FontSet& fonts) {
    fonts.rowFont.reset();
    fonts.titleFont.reset();
    fonts.digitFont.reset();
    fonts.optionFont.reset();
    fonts.panelFont.reset();
    fonts.panelHeadingFont.reset();
    fonts.creditFont.reset();
}
