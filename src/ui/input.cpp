#include "ui/input.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "city/feed_download.h"
#include "clock/countdowns.h"
#include "clock/time_of_day.h"

namespace {

constexpr SDL_Color kBoxWhite{255, 255, 255, 0};

constexpr int kResetZoneWidth = 16;
constexpr int kLampZoneWidth = 32;
constexpr int kArrowLeftBound = 458;   // strict
constexpr int kArrowRightBound = 477;  // inclusive
constexpr int kRefreshLeftBound = 500;  // strict; the right and bottom bounds are inclusive
constexpr int kRefreshRightBound = 999;
constexpr int kRefreshBottomBound = 499;
constexpr int kNarrowWidth = 475;
constexpr int kWideWidth = 968;

constexpr size_t kMaxTypedLength = 9;
constexpr int kCaretStep = 15;
// The colons of HH:MM:SS come by themselves, after the 2nd and the 5th character.
constexpr size_t kFirstColonAt = 2;
constexpr size_t kSecondColonAt = 5;
// Fewer characters than HH:MM:S cannot be a search time.
constexpr size_t kShortestApplied = 7;

void fillSearchBox(AppState& state, SDL_Color colour) {
    SDL_FillRect(state.searchRow.box.get(), nullptr, mapColour(state.screen, colour));
}

void enterEditMode(AppState& state) {
    SDL_EnableUNICODE(1);
    fillSearchBox(state, kBoxWhite);
    state.editMode = true;
}

void endEntry(AppState& state, bool apply) {
    SDL_EnableUNICODE(0);
    state.caretPos.x = state.searchRow.valuePos.x;
    if (apply && state.typedText.size() >= kShortestApplied) {
        armSearchTarget(state, parseTimeOfDay(state.typedText, ":"));
    }
    fillSearchBox(state, kBoxGrey);
    state.editMode = false;
    state.caretText = " ";
    state.typedText.clear();
}

bool inArrowColumn(int x) {
    return kArrowLeftBound < x && x <= kArrowRightBound;
}

bool inRefreshArea(const AppState& state, int x, int y) {
    return state.panelMode == PanelMode::City && kRefreshLeftBound < x &&
           x <= kRefreshRightBound && 0 < y && y <= kRefreshBottomBound;
}

// The upper arrow opens and closes the city panel, the lower one the spare area; going from one
// open area to the other keeps the wide window.
void switchPanel(AppState& state, bool upperArrow) {
    const PanelMode opened = upperArrow ? PanelMode::City : PanelMode::Spare;
    state.panelMode = state.panelMode == opened ? PanelMode::Collapsed : opened;
    state.windowWidth = state.panelMode == PanelMode::Collapsed ? kNarrowWidth : kWideWidth;
    // Made anew even when the width stays, so the next Tick paints a clean window.
    openWindow(state);
    playSample(state.sounds, SoundId::Click);
}

// The character a key stands for, or 0 for keys without one. The key symbol is read rather than
// its Unicode translation, so shift does not turn a digit into another sign.
char typedCharacter(SDLKey sym) {
    if (sym >= SDLK_KP0 && sym <= SDLK_KP9) {
        return static_cast<char>('0' + (sym - SDLK_KP0));
    }
    if (sym < 32 || sym > 126) {
        return 0;
    }
    return static_cast<char>(sym);
}

// Each typed character takes the colon that came after it along.
void eraseLastTyped(AppState& state) {
    std::string& text = state.typedText;
    if (text.empty()) {
        return;
    }
    const bool endsWithColon = text.size() == kFirstColonAt + 1 || text.size() == kSecondColonAt + 1;
    text.resize(text.size() - (endsWithColon ? 2 : 1));
    state.caretPos.x = static_cast<Sint16>(state.caretPos.x - kCaretStep);
}

void appendTyped(AppState& state, char character) {
    std::string& text = state.typedText;
    if (text.size() >= kMaxTypedLength) {
        return;
    }
    text += character;
    state.caretPos.x = static_cast<Sint16>(state.caretPos.x + kCaretStep);
    if (text.size() == kFirstColonAt || text.size() == kSecondColonAt) {
        text += ':';
    }
}

}  // namespace

bool pointInZone(int x, int y, const SDL_Rect& zone, int width) {
    return zone.x < x && x < zone.x + width && zone.y < y && y < zone.y + zone.h;
}

void toggleOption(AppState& state, int x, int y, OptionRow& row, bool& flag) {
    if (!pointInZone(x, y, row.lampPos, kLampZoneWidth)) {
        return;
    }
    flag = !flag;
    if (&flag == &state.optionFouineur) {
        rearmSearchTarget(state);
    }
    row.lamp.reset();
    row.lamp = loadLamp(flag);
    // The zone's height follows the lamp now shown, before any draw.
    row.lampPos.w = static_cast<Uint16>(row.lamp ? row.lamp->w : 0);
    row.lampPos.h = static_cast<Uint16>(row.lamp ? row.lamp->h : 0);
    playSample(state.sounds, SoundId::Click);
}

void handlePress(AppState& state) {
    const int x = state.event.button.x;
    const int y = state.event.button.y;
    const int half = state.windowHeight / 2;

    if (pointInZone(x, y, state.searchRow.boxRect, state.searchRow.boxRect.w)) {
        enterEditMode(state);
    } else if (state.editMode) {
        endEntry(state, true);
    } else if (pointInZone(x, y, state.resetPos, kResetZoneWidth)) {
        rearmSearchTarget(state);
        playSample(state.sounds, SoundId::Click);
    } else if (inRefreshArea(state, x, y)) {
        // The download clicks by itself once it is over.
        refreshCityFeed(state);
    } else if (inArrowColumn(x) && 0 < y && y < half) {
        switchPanel(state, true);
    } else if (inArrowColumn(x) && half < y && y < 5 * half) {
        switchPanel(state, false);
    }

    // The lamps answer every press, also one that only ended an entry.
    toggleOption(state, x, y, state.fouineurRow, state.optionFouineur);
    toggleOption(state, x, y, state.pistonRow, state.optionPiston);
    state.clickLatch = true;
}

void handleEditKey(AppState& state, const SDL_keysym& key) {
    switch (key.sym) {
    case SDLK_BACKSPACE:
        eraseLastTyped(state);
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        endEntry(state, true);
        return;
    case SDLK_ESCAPE:
        endEntry(state, false);
        return;
    default:
        break;
    }
    if (const char character = typedCharacter(key.sym)) {
        appendTyped(state, character);
    }
}

void handleEditKeys(AppState& state) {
    state.caretText = state.caretText == " " ? "|" : " ";
    state.searchText = state.typedText;
}
