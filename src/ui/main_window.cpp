#include "ui/main_window.h"

#include "ui/widgets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A note for the player shows for minutes in place of the credits.
constexpr time_t kNoteSeconds = 5 * 60;

// The upper arrow belongs to the city panel, the lower one to the settings page.
struct EdgeLook {
    int upperLineX;
    bool upperOpen;  // the arrow points back, to close its area
    int lowerLineX;
    bool lowerOpen;
};

EdgeLook edgeLook(PanelMode mode) {
    switch (mode) {
    case PanelMode::City:
        return {kOpenSeparatorX, true, kClosedSeparatorX, false};
    case PanelMode::Settings:
        return {kClosedSeparatorX, false, kOpenSeparatorX, true};
    case PanelMode::Collapsed:
        break;
    }
    return {kClosedSeparatorX, false, kClosedSeparatorX, false};
}

// A picture that cannot be drawn leaves the frame without it; the loop says so once.
void blitOnto(MainWindow& window, DrawList& list, SDL_Surface* source, const SDL_Rect& dst, Uint64 look = 0) {
    if (!drawImage(list, source, dst.x, dst.y, look)) {
        window.drawingFailure = "SDL_UpperBlit: passed a NULL surface";
    }
}

bool tilesCoverWindow(const MainWindow& window) {
    const SDL_Surface* tile = window.backgroundTile.get();
    return tile != nullptr && tile->w >= kBackgroundTileWidth && tile->h >= kWindowHeight;
}

// The step is fixed, not the picture's width.
void drawBackground(MainWindow& window, DrawList& list) {
    for (int x = 0; x < window.windowWidth; x += kBackgroundTileWidth) {
        blitOnto(window, list, window.backgroundTile.get(), placeAt(x, 0));
    }
}

// Each value's image is composed again in place as its words change: its look is its words.
void drawValue(MainWindow& window, DrawList& list, const CountdownRow& row) {
    blitOnto(window, list, row.valueText.get(), row.valuePos, lookOfText(row.valueShown, kBlack));
}

void drawValues(MainWindow& window, DrawList& list) {
    drawValue(window, list, window.dayNightRow);
    blitOnto(window, list, window.caretImage.get(), window.caretPos, lookOfText(window.caretShown, kBlack));
    blitOnto(window, list, window.resetButton.get(), kResetButton);
    // An entry just begun has no text yet: the box shows the caret alone.
    if (window.searchRow.valueText) {
        drawValue(window, list, window.searchRow);
    }
    drawValue(window, list, window.attackRow);
}

// The left bar lies inside the box's first columns, the right one just outside its last.
void drawEditFrame(MainWindow& window, DrawList& list) {
    const SDL_Rect& box = window.searchRow.boxRect;
    const Uint32 red = mapColour(window.screen, kEditFrameColour);
    const int tall = box.h + 2 * kEditFrameThickness;
    const int top = box.y - kEditFrameThickness;
    drawFilledRect(list, box.x, top, tall, kEditFrameThickness, red);
    drawFilledRect(list, box.x + box.w, top, tall, kEditFrameThickness, red);
    drawFilledRect(list, box.x, top, kEditFrameThickness, box.w, red);
    drawFilledRect(list, box.x, box.y + box.h, kEditFrameThickness, box.w, red);
}

void drawOptionRow(MainWindow& window, DrawList& list, const OptionRow& row) {
    blitOnto(window, list, shownLamp(row), row.lampPos);
    blitOnto(window, list, row.label.get(), row.labelPos);
}

void drawCredits(MainWindow& window, DrawList& list, time_t now) {
    if (now < window.noteUntil) {
        for (std::size_t i = 0; i < window.noteImages.size(); ++i) {
            // A note's lines are rendered anew for each note.
            drawImage(list, window.noteImages[i].get(), kNoteX, kCreditLines[i].pos.y,
                      mixLook(lookOfText(window.noteText, kNoteColour), i));
        }
        return;
    }
    for (std::size_t i = 0; i < window.creditImages.size(); ++i) {
        drawImage(list, window.creditImages[i].get(), kCreditLines[i].pos.x, kCreditLines[i].pos.y);
    }
}

SDL_Surface* arrowPicture(const MainWindow& window, bool open) {
    return open ? window.arrowOpenImage.get() : window.arrowClosedImage.get();
}

void drawEdge(MainWindow& window, DrawList& list, PanelMode panelMode) {
    const EdgeLook look = edgeLook(panelMode);
    const Uint32 white = mapColour(window.screen, kWhite);

    drawFill(list, upperSeparatorAt(look.upperLineX), white);
    blitOnto(window, list, arrowPicture(window, look.upperOpen), kUpperArrow);

    drawFill(list, lowerSeparatorAt(look.lowerLineX), white);
    blitOnto(window, list, arrowPicture(window, look.lowerOpen), kLowerArrow);
}

}  // namespace

void buildMainWindow(MainWindow& window, const FontSet& fonts) {
    SurfacePtr picture = loadPicture("img/fond_ecran.jpg");
    // Converted to the window's format, so that the blend below is the one a blit onto it makes.
    if (SurfacePtr converted{SDL_DisplayFormat(picture.get())}) {
        picture = std::move(converted);
    }
    SDL_SetAlpha(picture.get(), SDL_SRCALPHA, kBackgroundAlpha);
    // Once laid over the ground, the picture itself is no longer needed.
    prepareBackgroundTile(window, picture.get());
    window.titleImage = renderText(fonts.titleFont.get(), "Gloamwatch", kTitleColour);
    for (std::size_t i = 0; i < window.creditImages.size(); ++i) {
        window.creditImages[i] = renderText(fonts.creditFont.get(), kCreditLines[i].text, kWhite);
    }
    // A BMP has no transparency of its own: its pure blue is the background.
    window.dawnIcon = loadPicture("img/r_cmplst.bmp");
    keyOutBlue(window.dawnIcon.get());
    window.campFireIcon = loadPicture("img/h_camp.gif");
    window.arrowClosedImage = loadPicture(kArrowClosed);
    window.arrowOpenImage = loadPicture(kArrowOpen);

    TTF_Font* rowFont = fonts.rowFont.get();
    buildCountdownRow(window.searchRow, window.screen, rowFont, kSearchRowY, "small_gather.gif",
                      searchRowLabel(), kWhite);
    window.resetButton = loadPicture("img/res_rec.gif");
    buildCountdownRow(window.attackRow, window.screen, rowFont, kAttackRowY, "h_zombie.gif", "", kWhite);
    buildCountdownRow(window.dayNightRow, window.screen, rowFont, kDayNightRowY, "", "", kWhite);

    for (std::size_t row = 0; row < kOptionCount; ++row) {
        buildOptionRow(window.optionRows[row], row, fonts.optionFont.get(), kWhite, kOptionRows[row].label);
    }
}

void showNote(MainWindow& window, const FontSet& fonts, const std::string& text, time_t now) {
    const std::vector<std::string> lines =
        wrapText(fonts.creditFont.get(), text, kCreditRightEdge - kNoteX, window.noteImages.size());
    for (std::size_t i = 0; i < window.noteImages.size(); ++i) {
        window.noteImages[i] = i < lines.size() ? renderText(fonts.creditFont.get(), lines[i], kNoteColour) : nullptr;
    }
    window.noteText = text;
    window.noteUntil = now + kNoteSeconds;
}

void prepareBackgroundTile(MainWindow& window, SDL_Surface* picture) {
    window.backgroundTile.reset();
    if (picture == nullptr) {
        return;
    }
    // The window's own format, so that the blend here is the very one a blit onto the window makes.
    SurfacePtr tile = createSurfaceLike(window.screen, picture->w, picture->h);
    if (!tile) {
        return;
    }
    SDL_FillRect(tile.get(), nullptr, mapColour(tile.get(), kGround));
    SDL_UpperBlit(picture, nullptr, tile.get(), nullptr);
    window.backgroundTile = std::move(tile);
}

namespace {

// The images are rendered again only when their words change: the labels a few times a day, the
// values once a second.
void keepRowText(SurfacePtr& image, std::string& shown, TTF_Font* font, const std::string& text,
                 SDL_Color colour) {
    if (image && shown == text) {
        return;
    }
    image = renderText(font, text, colour);
    shown = text;
}

SDL_Surface* copyOf(SDL_Surface* picture) {
    return picture == nullptr ? nullptr : SDL_ConvertSurface(picture, picture->format, picture->flags);
}

// Renders the search value and the caret, and places the caret right after the typed text, never
// outside the value box.
void renderSearchValue(MainWindow& window, const FontSet& fonts, const std::string& searchText,
                       const InputState& input) {
    TTF_Font* digitFont = fonts.digitFont.get();
    // A refused entry: the box says what it wants, in letters the digit face may not have.
    if (input.refusalSteps > 0 && !input.editMode) {
        keepRowText(window.searchRow.valueText, window.searchRow.valueShown, fonts.optionFont.get(),
                    refusedEntryText(), kEditFrameColour);
    } else {
        composeText(window.searchGlyphs, digitFont, kBlack, window.searchRow.valueText, window.searchRow.valueShown,
                    searchText);
    }
    keepRowText(window.caretImage, window.caretShown, digitFont, input.caretText, kBlack);

    // The digit face is narrower than a fixed step, and a step would drift away from the digits.
    const CountdownRow& row = window.searchRow;
    int textWidth = 0;
    if (digitFont != nullptr && !input.typedText.empty()) {
        TTF_SizeUTF8(digitFont, input.typedText.c_str(), &textWidth, nullptr);
    }
    const int caretWidth = window.caretImage ? window.caretImage->w : 0;
    // Nine characters reach the box's right edge: the caret then stays over the last one.
    const int rightmost = row.boxRect.x + row.boxRect.w - caretWidth;
    const int x = std::max<int>(row.boxRect.x, std::min(row.valuePos.x + textWidth, rightmost));
    window.caretPos = placeAt(x, row.valuePos.y);
}

}  // namespace

void renderClockRows(MainWindow& window, const FontSet& fonts, const ClockState& clock, const InputState& input,
                     int64_t blinkSteps) {
    window.words = clockWords(clock, window.attackBlinkStep, blinkSteps, input.editMode, input.typedText);
    const ClockWords& words = window.words;

    CountdownRow& dayNight = window.dayNightRow;
    const DayNightIcon icon = clock.dayPhase == DayPhase::BeforeDawn ? DayNightIcon::Dawn : DayNightIcon::CampFire;
    if (!dayNight.icon || window.dayNightIconShown != icon) {
        dayNight.icon.reset(copyOf(icon == DayNightIcon::Dawn ? window.dawnIcon.get() : window.campFireIcon.get()));
        dayNight.iconLook = static_cast<Uint64>(icon) + 1;
        window.dayNightIconShown = icon;
    }
    keepRowText(dayNight.label, dayNight.labelText, fonts.rowFont.get(), words.dayNightLabel, kWhite);

    CountdownRow& attack = window.attackRow;
    keepRowText(attack.label, attack.labelText, fonts.rowFont.get(), words.attackLabel, kWhite);
    // The values change a digit or two a second: composed from the digits' images, not rendered whole.
    composeText(window.attackGlyphs, fonts.digitFont.get(), kBlack, attack.valueText, attack.valueShown,
                words.attackValue);
    composeText(window.dayNightGlyphs, fonts.digitFont.get(), kBlack, dayNight.valueText, dayNight.valueShown,
                words.dayNightValue);
    renderSearchValue(window, fonts, words.searchValue, input);
}

void paintSearchBox(MainWindow& window, bool editing) {
    window.searchRow.boxPixel = mapColour(window.screen, editing ? kBoxEditing : kBoxGrey);
    SDL_FillRect(window.searchRow.box.get(), nullptr, window.searchRow.boxPixel);
}

void showLamp(MainWindow& window, Option option, bool on) {
    window.optionRows[optionRow(option)].lit = on;
}

void drawMainWindow(DrawList& list, MainWindow& window, const FontSet& fonts, const InputState& input, time_t now) {
    // The tile already holds the ground under the picture; the ground alone shows only where the
    // tiles leave a gap, which a picture of a full tile's size never does.
    window.drawingFailure.clear();
    if (!tilesCoverWindow(window)) {
        drawFill(list, placeAt(0, 0, window.windowWidth, kWindowHeight), mapColour(window.screen, kGround));
    }

    composeText(window.dateGlyphs, fonts.digitFont.get(), kDateColour, window.dateImage, window.dateText,
                formatDateLine(now));

    drawBackground(window, list);
    blitOnto(window, list, window.titleImage.get(), kTitlePos);
    blitOnto(window, list, window.dateImage.get(), kDatePos, lookOfText(window.dateText, kDateColour));

    drawCountdownRow(list, window.searchRow);
    drawCountdownRow(list, window.attackRow);
    drawCountdownRow(list, window.dayNightRow);
    drawValues(window, list);
    if (input.editMode) {
        drawEditFrame(window, list);
    }

    for (const OptionRow& row : window.optionRows) {
        drawOptionRow(window, list, row);
    }
    drawCredits(window, list, now);
    drawEdge(window, list, input.panelMode);
}
