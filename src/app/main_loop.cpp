#include "app/main_loop.h"

#include "app/app_state.h"
#include "city/city_report.h"
#include "clock/countdowns.h"
#include "ui/input.h"
#include "ui/main_window.h"

namespace {

constexpr Sint32 kTickPeriodMs = 250;

}  // namespace

void dispatchEvent(AppState& state) {
    switch (state.event.type) {
    case SDL_MOUSEBUTTONUP:
        state.clickLatch = false;
        break;
    case SDL_QUIT:
        state.running = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A press while another button is still down does nothing, so one press acts once.
        if (!state.clickLatch && state.event.button.button == SDL_BUTTON_LEFT) {
            handlePress(state);
        }
        state.clickLatch = true;
        break;
    case SDL_KEYDOWN:
        if (state.editMode) {
            handleEditKey(state, state.event.key.keysym);
        }
        break;
    default:
        break;
    }
}

void runTick(AppState& state) {
    state.now = clockNow(state.clock);
    updateClock(state);
    if (state.editMode) {
        handleEditKeys(state);
    }
    renderSearchValue(state);
    readCityReport(state.cityReport, state.fonts.panelFont.get());
    drawMainWindow(state);
    SDL_Flip(state.screen);
}

void runPass(AppState& state) {
    state.now = clockNow(state.clock);
    while (SDL_PollEvent(&state.event)) {
        dispatchEvent(state);
    }
    const Uint32 ticks = clockTicks(state.clock);
    const Sint32 elapsed = static_cast<Sint32>(ticks - state.lastTickMs);
    if (elapsed >= kTickPeriodMs) {
        runTick(state);
        state.lastTickMs = ticks;
    } else {
        // Never 0 and never more than one period: the loop sleeps instead of spinning.
        const Sint32 wait = elapsed < 0 ? kTickPeriodMs : kTickPeriodMs - elapsed;
        clockSleep(state.clock, static_cast<Uint32>(wait));
    }
}

void runMainLoop(AppState& state) {
    while (state.running) {
        runPass(state);
    }
}
