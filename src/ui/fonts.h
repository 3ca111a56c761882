// The seven faces of the window, opened once at start-up.
#pragma once

#include "ui/surface.h"

struct FontSet {
    FontPtr titleFont;         // polices/exo2_stencil.ttf, 35 pt
    FontPtr digitFont;         // polices/digital_7.ttf, 25 pt
    FontPtr rowFont;           // polices/octin_prison_free.ttf, 15 pt
    FontPtr optionFont;        // polices/octin_prison_free.ttf, 12 pt
    FontPtr panelFont;         // polices/harabara.ttf, 11 pt: the panel's lines fit their boxes
    FontPtr panelHeadingFont;  // polices/harabara.ttf, 16 pt
    FontPtr creditFont;        // polices/WolfsRain.ttf, 14 pt
};

// Opens every face; a file that cannot be opened ends the program with its path and status 1,
// since every Tick renders text with these faces.
void openFontSet(FontSet& fonts);

void closeFontSet(FontSet& fonts);
