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
void blitOnto(MainWindow& window, SDL_Surface* source, SDL_Rect& dst) {
    if (!guardedBlit(source, window.screen, dst)) {
        window.drawingFailure = SDL_GetError();
    }
}

bool tilesCoverWindow(const MainWindow& window) {
    const SDL_Surface* tile = window.backgroundTile.get();
    return tile != nullptr && tile->w >= kBackgroundTileWidth && tile->h >= kWindowHeight;
}

// The step is fixed, not the picture's width.
void drawBackground(MainWindow& window) {
    for (int x = 0; x < window.windowWidth; x += kBackgroundTileWidth) {
        SDL_Rect tile = placeAt(x, 0);
        blitOnto(window, window.backgroundTile.get(), tile);
    }
}

void drawValues(MainWindow& window) {
    blitOnto(window, window.dayNightRow.valueText.get(), window.dayNightRow.valuePos);
    SDL_Rect caretPos = window.caretPos;
    blitOnto(window, window.caretImage.get(), caretPos);
    SDL_Rect resetPos = kResetButton;
    blitOnto(window, window.resetButton.get(), resetPos);
    // An entry just begun has no text yet: the box shows the caret alone.
    if (window.searchRow.valueText) {
        blitOnto(window, window.searchRow.valueText.get(), window.searchRow.valuePos);
    }
    blitOnto(window, window.attackRow.valueText.get(), window.attackRow.valuePos);
}

// The left bar lies inside the box's first columns, the right one just outside its last.
void drawEditFrame(MainWindow& window) {
    const SDL_Rect& box = window.searchRow.boxRect;
    const Uint32 red = mapColour(window.screen, kEditFrameColour);
    const int tall = box.h + 2 * kEditFrameThickness;
    const int top = box.y - kEditFrameThickness;
    drawFilledRect(window.screen, box.x, top, tall, kEditFrameThickness, red);
    drawFilledRect(window.screen, box.x + box.w, top, tall, kEditFrameThickness, red);
    drawFilledRect(window.screen, box.x, top, kEditFrameThickness, box.w, red);
    drawFilledRect(window.screen, box.x, box.y + box.h, kEditFrameThickness, box.w, red);
}

void drawOptionRow(MainWindow& window, OptionRow& row) {
    blitOnto(window, shownLamp(row), row.lampPos);
    blitOnto(window, row.label.get(), row.labelPos);
}

void drawCredits(MainWindow& window, time_t now) {
    if (now < window.noteUntil) {
        for (std::size_t i = 0; i < window.noteImages.size(); ++i) {
            SDL_Rect pos = placeAt(kNoteX, kCreditLines[i].pos.y);
            if (window.noteImages[i]) {
                SDL_UpperBlit(window.noteImages[i].get(), nullptr, window.screen, &pos);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < window.creditImages.size(); ++i) {
        SDL_Rect pos = kCreditLines[i].pos;
        if (window.creditImages[i]) {
            SDL_UpperBlit(window.creditImages[i].get(), nullptr, window.screen, &pos);
        }
    }
}

SDL_Surface* arrowPicture(const MainWindow& window, bool open) {
    return open ? window.arrowOpenImage.get() : window.arrowClosedImage.get();
}

void drawEdge(MainWindow& window, PanelMode panelMode) {
    const EdgeLook look = edgeLook(panelMode);
    const Uint32 white = mapColour(window.screen, kWhite);

    SDL_Rect line = upperSeparatorAt(look.upperLineX);
    SDL_FillRect(window.screen, &line, white);
    SDL_Rect arrowPos = kUpperArrow;
    blitOnto(window, arrowPicture(window, look.upperOpen), arrowPos);

    line = lowerSeparatorAt(look.lowerLineX);
    SDL_FillRect(window.screen, &line, white);
    arrowPos = kLowerArrow;
    blitOnto(window, arrowPicture(window, look.lowerOpen), arrowPos);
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
    SDL_FillRect(window.searchRow.box.get(), nullptr,
                 mapColour(window.screen, editing ? kBoxEditing : kBoxGrey));
}

void showLamp(MainWindow& window, Option option, bool on) {
    window.optionRows[optionRow(option)].lit = on;
}

void drawMainWindow(MainWindow& window, const FontSet& fonts, const InputState& input, time_t now) {
    // The tile already holds the ground under the picture; the ground alone shows only where the
    // tiles leave a gap, which a picture of a full tile's size never does.
    window.drawingFailure.clear();
    if (!tilesCoverWindow(window)) {
        SDL_FillRect(window.screen, nullptr, mapColour(window.screen, kGround));
    }

    composeText(window.dateGlyphs, fonts.digitFont.get(), kDateColour, window.dateImage, window.dateText,
                formatDateLine(now));

    drawBackground(window);
    SDL_Rect titlePos = kTitlePos;
    blitOnto(window, window.titleImage.get(), titlePos);
    SDL_Rect datePos = kDatePos;
    blitOnto(window, window.dateImage.get(), datePos);

    drawCountdownRow(window.screen, window.searchRow);
    drawCountdownRow(window.screen, window.attackRow);
    drawCountdownRow(window.screen, window.dayNightRow);
    drawValues(window);
    if (input.editMode) {
        drawEditFrame(window);
    }

    for (OptionRow& row : window.optionRows) {
        drawOptionRow(window, row);
    }
    drawCredits(window, now);
    drawEdge(window, input.panelMode);
}
