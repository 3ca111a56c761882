#include "ui/main_window.h"

#include "ui/widgets.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace {

constexpr SDL_Color kGround{70, 5, 5, 0};
constexpr SDL_Color kDateColour{0, 215, 210, 0};
constexpr SDL_Color kEditFrame{205, 5, 5, 0};
constexpr int kFrameThickness = 3;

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
    // No locale is ever set, so the names stay English whatever the machine's language.
    const std::tm local = localTime(now);
    std::array<char, 64> buffer{};
    const size_t length = std::strftime(buffer.data(), buffer.size(), "%A %d %B %Y - %X", &local);
    return std::string(buffer.data(), length);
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

void drawCredits(SDL_Surface* screen, const FontSet& fonts) {
    for (const CreditLine& line : kCreditLines) {
        drawTextAt(screen, line.text, SDL_Rect{line.x, line.y, 0, 0}, fonts.creditFont.get(), kWhite);
    }
}

// The upper arrow's picture lives only while it is drawn; the lower one stays until the next Tick.
void drawEdge(MainWindow& window, PanelMode panelMode) {
    const EdgeLook look = edgeLook(panelMode);
    const Uint32 white = mapColour(window.screen, kWhite);
    const int half = window.windowHeight / 2;
    const int quarter = window.windowHeight / 4;
    const int lineHeight = half - 20;

    window.lowerArrowImage.reset();

    drawFilledRect(window.screen, look.upperLineX, 10, lineHeight, 1, white);
    {
        SurfacePtr upperArrow = loadPicture(look.upperArrow);
        window.arrowPos.y = static_cast<Sint16>(quarter);
        guardedBlit(upperArrow.get(), window.screen, window.arrowPos);
    }

    drawFilledRect(window.screen, look.lowerLineX, half + 10, lineHeight, 1, white);
    window.lowerArrowImage = loadPicture(look.lowerArrow);
    window.arrowPos.y = static_cast<Sint16>(3 * quarter);
    guardedBlit(window.lowerArrowImage.get(), window.screen, window.arrowPos);
}

}  // namespace

void buildMainWindow(MainWindow& window, const FontSet& fonts) {
    window.backgroundImage = loadPicture("img/fond_ecran.jpg");
    // Converted once to the window's format, so that the blit at every Tick is not a conversion.
    if (SurfacePtr converted{SDL_DisplayFormat(window.backgroundImage.get())}) {
        window.backgroundImage = std::move(converted);
    }
    SDL_SetAlpha(window.backgroundImage.get(), SDL_SRCALPHA, 130);
    prepareBackgroundTile(window);
    window.titleImage = renderText(fonts.titleFont.get(), "Gloamwatch", SDL_Color{250, 120, 100, 0});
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

void prepareBackgroundTile(MainWindow& window) {
    window.backgroundTile.reset();
    SDL_Surface* picture = window.backgroundImage.get();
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

void renderClockRows(MainWindow& window, const FontSet& fonts, const ClockState& clock) {
    CountdownRow& dayNight = window.dayNightRow;
    dayNight.icon.reset();
    if (clock.dayNightIcon == DayNightIcon::Dawn) {
        // A BMP has no transparency of its own: its pure blue is the background.
        dayNight.icon = loadPicture("img/r_cmplst.bmp");
        keyOutBlue(dayNight.icon.get());
    } else {
        dayNight.icon = loadPicture("img/h_camp.gif");
    }
    dayNight.label.reset();
    dayNight.label = renderText(fonts.rowFont.get(), clock.dayNightLabel, kWhite);

    CountdownRow& attack = window.attackRow;
    attack.label.reset();
    attack.valueText.reset();
    dayNight.valueText.reset();
    attack.label = renderText(fonts.rowFont.get(), clock.attackLabel, kWhite);
    attack.valueText = renderText(fonts.digitFont.get(), clock.attackText, kBlack);
    dayNight.valueText = renderText(fonts.digitFont.get(), clock.dayNightText, kBlack);
}

void renderSearchValue(MainWindow& window, const FontSet& fonts, const std::string& searchText,
                       const InputState& input) {
    TTF_Font* digitFont = fonts.digitFont.get();
    window.searchRow.valueText.reset();
    window.searchRow.valueText = renderText(digitFont, searchText, kBlack);
    window.caretImage.reset();
    window.caretImage = renderText(digitFont, input.caretText, kBlack);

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

    window.dateText = formatDateLine(now);
    window.dateImage.reset();
    window.dateImage = renderText(fonts.digitFont.get(), window.dateText, kDateColour);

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
    drawCredits(window.screen, fonts);
    drawEdge(window, input.panelMode);
}
