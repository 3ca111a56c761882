#include "ui/main_window.h"

#include "app/app_state.h"
#include "city/city_panel.h"
#include "clock/countdowns.h"
#include "ui/widgets.h"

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

bool tilesCoverWindow(const AppState& state) {
    const SDL_Surface* tile = state.backgroundTile.get();
    return tile != nullptr && tile->w >= state.backgroundTileWidth && tile->h >= state.windowHeight;
}

// The step is fixed, not the picture's width.
void drawBackground(AppState& state) {
    for (int x = 0; x < state.windowWidth; x += state.backgroundTileWidth) {
        SDL_Rect tile{static_cast<Sint16>(x), 0, 0, 0};
        guardedBlit(state.backgroundTile.get(), state.screen, tile);
    }
}

void drawValues(AppState& state) {
    guardedBlit(state.dayNightRow.valueText.get(), state.screen, state.dayNightRow.valuePos);
    guardedBlit(state.caretImage.get(), state.screen, state.caretPos);
    guardedBlit(state.resetButton.get(), state.screen, state.resetPos);
    // An entry just begun has no text yet: the box shows the caret alone.
    if (state.searchRow.valueText) {
        guardedBlit(state.searchRow.valueText.get(), state.screen, state.searchRow.valuePos);
    }
    guardedBlit(state.attackRow.valueText.get(), state.screen, state.attackRow.valuePos);
}

// The left bar lies inside the box's first columns, the right one just outside its last.
void drawEditFrame(AppState& state) {
    const SDL_Rect& box = state.searchRow.boxRect;
    const Uint32 red = mapColour(state.screen, kEditFrame);
    const int tall = box.h + 2 * kFrameThickness;
    const int top = box.y - kFrameThickness;
    drawFilledRect(state.screen, box.x, top, tall, kFrameThickness, red);
    drawFilledRect(state.screen, box.x + box.w, top, tall, kFrameThickness, red);
    drawFilledRect(state.screen, box.x, top, kFrameThickness, box.w, red);
    drawFilledRect(state.screen, box.x, box.y + box.h, kFrameThickness, box.w, red);
}

void drawOptionRow(AppState& state, OptionRow& row) {
    guardedBlit(row.lamp.get(), state.screen, row.lampPos);
    guardedBlit(row.label.get(), state.screen, row.labelPos);
}

void drawCredits(AppState& state) {
    for (const CreditLine& line : kCreditLines) {
        drawTextAt(state.screen, line.text, SDL_Rect{line.x, line.y, 0, 0},
                   state.fonts.creditFont.get(), kWhite);
    }
}

// The upper arrow's picture lives only while it is drawn; the lower one stays until the next Tick.
void drawEdge(AppState& state) {
    const EdgeLook look = edgeLook(state.panelMode);
    const Uint32 white = mapColour(state.screen, kWhite);
    const int half = state.windowHeight / 2;
    const int quarter = state.windowHeight / 4;
    const int lineHeight = half - 20;

    state.lowerArrowImage.reset();

    drawFilledRect(state.screen, look.upperLineX, 10, lineHeight, 1, white);
    {
        SurfacePtr upperArrow = loadImage(look.upperArrow);
        state.arrowPos.y = static_cast<Sint16>(quarter);
        guardedBlit(upperArrow.get(), state.screen, state.arrowPos);
    }

    drawFilledRect(state.screen, look.lowerLineX, half + 10, lineHeight, 1, white);
    state.lowerArrowImage = loadImage(look.lowerArrow);
    state.arrowPos.y = static_cast<Sint16>(3 * quarter);
    guardedBlit(state.lowerArrowImage.get(), state.screen, state.arrowPos);
}

}  // namespace

void prepareBackgroundTile(AppState& state) {
    state.backgroundTile.reset();
    SDL_Surface* picture = state.backgroundImage.get();
    if (picture == nullptr) {
        return;  // the first Tick stops on the missing picture
    }
    // The window's own format, so that the blend here is the very one a blit onto the window makes.
    SurfacePtr tile = createSurfaceLike(state.screen, picture->w, picture->h);
    if (!tile) {
        return;
    }
    SDL_FillRect(tile.get(), nullptr, mapColour(tile.get(), kGround));
    SDL_UpperBlit(picture, nullptr, tile.get(), nullptr);
    state.backgroundTile = std::move(tile);
}

void renderSearchValue(AppState& state) {
    TTF_Font* digitFont = state.fonts.digitFont.get();
    state.searchRow.valueText.reset();
    state.searchRow.valueText = renderText(digitFont, state.searchText, kBlack);
    state.caretImage.reset();
    state.caretImage = renderText(digitFont, state.caretText, kBlack);
}

void drawMainWindow(AppState& state) {
    // The tile already holds the ground under the picture; the ground alone shows only where the
    // tiles leave a gap, which a picture of a full tile's size never does.
    if (!tilesCoverWindow(state)) {
        SDL_FillRect(state.screen, nullptr, mapColour(state.screen, kGround));
    }

    state.dateText = formatDateLine(state.now);
    state.dateImage.reset();
    state.dateImage = renderText(state.fonts.digitFont.get(), state.dateText, kDateColour);

    updateCaption(state);

    drawBackground(state);
    guardedBlit(state.titleImage.get(), state.screen, state.titlePos);
    guardedBlit(state.dateImage.get(), state.screen, state.datePos);

    drawCountdownRow(state.screen, state.searchRow);
    drawCountdownRow(state.screen, state.attackRow);
    drawCountdownRow(state.screen, state.dayNightRow);
    drawValues(state);
    if (state.editMode) {
        drawEditFrame(state);
    }

    // The summer-time row is built but stands for no setting, so it is not shown.
    drawOptionRow(state, state.fouineurRow);
    drawOptionRow(state, state.pistonRow);
    drawCredits(state);
    drawEdge(state);

    if (state.panelMode == PanelMode::City) {
        drawCityPanel(state);
    }
}
