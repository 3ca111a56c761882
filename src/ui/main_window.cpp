#include "ui/main_window.h"

#include "ui/widgets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr SDL_Color kGround{70, 5, 5, 0};
constexpr SDL_Color kDateColour{0, 215, 210, 0};
constexpr SDL_Color kEditFrame{205, 5, 5, 0};
constexpr int kFrameThickness = 3;
// What the search box shows for a moment after an entry it cannot arm.
constexpr const char* kRefusedEntryText = "6 chiffres !";
// A note for the player: left of the credit lines, in a colour that is not theirs, for minutes.
constexpr Sint16 kNoteX = 40;
constexpr SDL_Color kNoteColour{255, 200, 80, 0};
constexpr time_t kNoteSeconds = 5 * 60;

constexpr const char* kArrowRight = "img/h_arrow.gif";
constexpr const char* kArrowLeft = "img/h_arrow_left.gif";
// The separator of an open area stands at the clock area's right edge; a closed one just left of
// the arrows.
constexpr int kOpenLineX = 475;
constexpr int kClosedLineX = 455;

// The upper arrow belongs to the city panel, the lower one to the spare area.
struct EdgeLook {
    int upperLineX;
    const char* upperArrow;
    int lowerLineX;
    const char* lowerArrow;
};

EdgeLook edgeLook(PanelMode mode) {
    switch (mode) {
    case PanelMode::City:
        return {kOpenLineX, kArrowLeft, kClosedLineX, kArrowRight};
    case PanelMode::Spare:
        return {kClosedLineX, kArrowRight, kOpenLineX, kArrowLeft};
    case PanelMode::Collapsed:
        break;
    }
    return {kClosedLineX, kArrowRight, kClosedLineX, kArrowRight};
}

std::string formatDateLine(time_t now) {
    // Named here, not by the C library: French whatever the machine's locale.
    static constexpr const char* kDays[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    static constexpr const char* kMonths[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                              "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    const std::tm local = localTime(now);
    std::array<char, 96> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%s %02d %s %d - %02d:%02d:%02d",
                                     kDays[local.tm_wday % 7], local.tm_mday, kMonths[local.tm_mon % 12],
                                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

bool tilesCoverWindow(const MainWindow& window) {
    const SDL_Surface* tile = window.backgroundTile.get();
    return tile != nullptr && tile->w >= window.backgroundTileWidth && tile->h >= window.windowHeight;
}

// The step is fixed, not the picture's width.
void drawBackground(MainWindow& window) {
    for (int x = 0; x < window.windowWidth; x += window.backgroundTileWidth) {
        SDL_Rect tile{static_cast<Sint16>(x), 0, 0, 0};
        guardedBlit(window.backgroundTile.get(), window.screen, tile);
    }
}

void drawValues(MainWindow& window) {
    guardedBlit(window.dayNightRow.valueText.get(), window.screen, window.dayNightRow.valuePos);
    SDL_Rect caretPos = window.caretPos;
    guardedBlit(window.caretImage.get(), window.screen, caretPos);
    guardedBlit(window.resetButton.get(), window.screen, window.resetPos);
    // An entry just begun has no text yet: the box shows the caret alone.
    if (window.searchRow.valueText) {
        guardedBlit(window.searchRow.valueText.get(), window.screen, window.searchRow.valuePos);
    }
    guardedBlit(window.attackRow.valueText.get(), window.screen, window.attackRow.valuePos);
}

// The left bar lies inside the box's first columns, the right one just outside its last.
void drawEditFrame(MainWindow& window) {
    const SDL_Rect& box = window.searchRow.boxRect;
    const Uint32 red = mapColour(window.screen, kEditFrame);
    const int tall = box.h + 2 * kFrameThickness;
    const int top = box.y - kFrameThickness;
    drawFilledRect(window.screen, box.x, top, tall, kFrameThickness, red);
    drawFilledRect(window.screen, box.x + box.w, top, tall, kFrameThickness, red);
    drawFilledRect(window.screen, box.x, top, kFrameThickness, box.w, red);
    drawFilledRect(window.screen, box.x, box.y + box.h, kFrameThickness, box.w, red);
}

void drawOptionRow(SDL_Surface* screen, OptionRow& row) {
    guardedBlit(row.lamp.get(), screen, row.lampPos);
    guardedBlit(row.label.get(), screen, row.labelPos);
}

void drawCredits(MainWindow& window, time_t now) {
    if (now < window.noteUntil) {
        for (std::size_t i = 0; i < window.noteImages.size(); ++i) {
            SDL_Rect pos{kNoteX, kCreditLines[i].y, 0, 0};
            if (window.noteImages[i]) {
                SDL_UpperBlit(window.noteImages[i].get(), nullptr, window.screen, &pos);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < window.creditImages.size(); ++i) {
        SDL_Rect pos{kCreditLines[i].x, kCreditLines[i].y, 0, 0};
        if (window.creditImages[i]) {
            SDL_UpperBlit(window.creditImages[i].get(), nullptr, window.screen, &pos);
        }
    }
}

// A picture of the window's own, loaded again only when another is to be shown in its place.
void keepPicture(SurfacePtr& picture, const char*& shown, const char* path) {
    if (!picture || shown != path) {
        picture = loadPicture(path);
        shown = path;
    }
}

void drawEdge(MainWindow& window, PanelMode panelMode) {
    const EdgeLook look = edgeLook(panelMode);
    const Uint32 white = mapColour(window.screen, kWhite);
    const int half = window.windowHeight / 2;
    const int quarter = window.windowHeight / 4;
    const int lineHeight = half - 20;

    drawFilledRect(window.screen, look.upperLineX, 10, lineHeight, 1, white);
    keepPicture(window.upperArrowImage, window.upperArrowShown, look.upperArrow);
    window.arrowPos.y = static_cast<Sint16>(quarter);
    guardedBlit(window.upperArrowImage.get(), window.screen, window.arrowPos);

    drawFilledRect(window.screen, look.lowerLineX, half + 10, lineHeight, 1, white);
    keepPicture(window.lowerArrowImage, window.lowerArrowShown, look.lowerArrow);
    window.arrowPos.y = static_cast<Sint16>(3 * quarter);
    guardedBlit(window.lowerArrowImage.get(), window.screen, window.arrowPos);
}

}  // namespace

void buildMainWindow(MainWindow& window, const FontSet& fonts) {
    SurfacePtr picture = loadPicture("img/fond_ecran.jpg");
    // Converted to the window's format, so that the blend below is the one a blit onto it makes.
    if (SurfacePtr converted{SDL_DisplayFormat(picture.get())}) {
        picture = std::move(converted);
    }
    SDL_SetAlpha(picture.get(), SDL_SRCALPHA, 130);
    // Once laid over the ground, the picture itself is no longer needed.
    prepareBackgroundTile(window, picture.get());
    window.titleImage = renderText(fonts.titleFont.get(), "Gloamwatch", SDL_Color{250, 120, 100, 0});
    for (std::size_t i = 0; i < window.creditImages.size(); ++i) {
        window.creditImages[i] = renderText(fonts.creditFont.get(), kCreditLines[i].text, kWhite);
    }
    // A BMP has no transparency of its own: its pure blue is the background.
    window.dawnIcon = loadPicture("img/r_cmplst.bmp");
    keyOutBlue(window.dawnIcon.get());
    window.campFireIcon = loadPicture("img/h_camp.gif");
    window.titlePos = SDL_Rect{120, 10, 0, 0};
    window.datePos = SDL_Rect{40, static_cast<Sint16>(window.titlePos.y + 80), 0, 0};
    window.arrowPos.x = 458;

    TTF_Font* rowFont = fonts.rowFont.get();
    window.searchRow.iconPos = SDL_Rect{15, 150, 0, 0};
    buildCountdownRow(window.searchRow, window.screen, rowFont, "small_gather.gif",
                      "Prochaine fouille automatique : ", kWhite);
    window.resetButton = loadPicture("img/res_rec.gif");
    // The press zone needs the button's height before the first Tick has drawn it.
    window.resetPos = SDL_Rect{static_cast<Sint16>(window.searchRow.boxRect.x + 110), 150,
                               static_cast<Uint16>(window.resetButton->w),
                               static_cast<Uint16>(window.resetButton->h)};
    window.attackRow.iconPos = SDL_Rect{15, 180, 0, 0};
    buildCountdownRow(window.attackRow, window.screen, rowFont, "h_zombie.gif", "", kWhite);
    window.dayNightRow.iconPos = SDL_Rect{15, 210, 0, 0};
    buildCountdownRow(window.dayNightRow, window.screen, rowFont, "", "", kWhite);

    TTF_Font* optionFont = fonts.optionFont.get();
    buildOptionRow(window.fouineurRow, 150, optionFont, kWhite, "Je suis fouineur (fouilles réduites à 1h30)");
    buildOptionRow(window.pistonRow, 170, optionFont, kWhite,
                   "Le piston-verrou est construit (fermeture des portes à 23h30)");
    buildOptionRow(window.autoRefreshRow, 190, optionFont, kWhite,
                   "Actualiser la ville toute seule (toutes les 10 min)");
    buildOptionRow(window.notificationsRow, 210, optionFont, kWhite, "Notifications du bureau");
}

void showNote(MainWindow& window, const FontSet& fonts, const std::string& text, time_t now) {
    const std::vector<std::string> lines =
        wrapText(fonts.creditFont.get(), text, kCreditRightEdge - kNoteX, window.noteImages.size());
    for (std::size_t i = 0; i < window.noteImages.size(); ++i) {
        window.noteImages[i] = i < lines.size() ? renderText(fonts.creditFont.get(), lines[i], kNoteColour) : nullptr;
    }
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

}  // namespace

void renderClockRows(MainWindow& window, const FontSet& fonts, const ClockState& clock) {
    CountdownRow& dayNight = window.dayNightRow;
    if (!dayNight.icon || window.dayNightIconShown != clock.dayNightIcon) {
        dayNight.icon.reset(copyOf(clock.dayNightIcon == DayNightIcon::Dawn ? window.dawnIcon.get()
                                                                            : window.campFireIcon.get()));
        window.dayNightIconShown = clock.dayNightIcon;
    }
    keepRowText(dayNight.label, dayNight.labelText, fonts.rowFont.get(), clock.dayNightLabel, kWhite);

    CountdownRow& attack = window.attackRow;
    keepRowText(attack.label, attack.labelText, fonts.rowFont.get(), clock.attackLabel, kWhite);
    keepRowText(attack.valueText, attack.valueShown, fonts.digitFont.get(), clock.attackText, kBlack);
    keepRowText(dayNight.valueText, dayNight.valueShown, fonts.digitFont.get(), clock.dayNightText, kBlack);
}

void renderSearchValue(MainWindow& window, const FontSet& fonts, const std::string& searchText,
                       const InputState& input) {
    TTF_Font* digitFont = fonts.digitFont.get();
    // A refused entry: the box says what it wants, in letters the digit face may not have.
    if (input.refusalTicks > 0 && !input.editMode) {
        keepRowText(window.searchRow.valueText, window.searchRow.valueShown, fonts.optionFont.get(),
                    kRefusedEntryText, kEditFrame);
    } else {
        keepRowText(window.searchRow.valueText, window.searchRow.valueShown, digitFont, searchText, kBlack);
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
    window.caretPos = SDL_Rect{static_cast<Sint16>(x), row.valuePos.y, 0, 0};
}

void paintSearchBox(MainWindow& window, bool editing) {
    constexpr SDL_Color kBoxWhite{255, 255, 255, 0};
    SDL_FillRect(window.searchRow.box.get(), nullptr,
                 mapColour(window.screen, editing ? kBoxWhite : kBoxGrey));
}

void showLamp(OptionRow& row, bool on) {
    row.lamp.reset();
    row.lamp = loadLamp(on);
    // The press zone's height follows the lamp now shown, before any draw.
    row.lampPos.w = static_cast<Uint16>(row.lamp->w);
    row.lampPos.h = static_cast<Uint16>(row.lamp->h);
}

void drawMainWindow(MainWindow& window, const FontSet& fonts, const InputState& input, time_t now) {
    // The tile already holds the ground under the picture; the ground alone shows only where the
    // tiles leave a gap, which a picture of a full tile's size never does.
    if (!tilesCoverWindow(window)) {
        SDL_FillRect(window.screen, nullptr, mapColour(window.screen, kGround));
    }

    keepRowText(window.dateImage, window.dateText, fonts.digitFont.get(), formatDateLine(now), kDateColour);

    drawBackground(window);
    guardedBlit(window.titleImage.get(), window.screen, window.titlePos);
    guardedBlit(window.dateImage.get(), window.screen, window.datePos);

    drawCountdownRow(window.screen, window.searchRow);
    drawCountdownRow(window.screen, window.attackRow);
    drawCountdownRow(window.screen, window.dayNightRow);
    drawValues(window);
    if (input.editMode) {
        drawEditFrame(window);
    }

    drawOptionRow(window.screen, window.fouineurRow);
    drawOptionRow(window.screen, window.pistonRow);
    drawOptionRow(window.screen, window.autoRefreshRow);
    drawOptionRow(window.screen, window.notificationsRow);
    drawCredits(window, now);
    drawEdge(window, input.panelMode);
}
