#include "app/main_loop.h"

#include "app/actions.h"
#include "app/alerts.h"
#include "app/player_notes.h"
#include "app/refresh.h"
#include "app/app_state.h"
#include "city/city_panel.h"
#include "city/feed_stamp.h"
#include "clock/countdowns.h"
#include "ui/desktop_notifier.h"
#include "ui/input.h"
#include "ui/main_window.h"

#include <csignal>

namespace {

constexpr Sint32 kTickPeriodMs = 250;

// SIGHUP is blocked from the start (main), so a hang-up waits here until the loop takes it.
bool hangUpPending() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGHUP) != 1) {
        return false;
    }
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    const timespec now{0, 0};
    sigtimedwait(&hangUp, nullptr, &now);
    return true;
}

}  // namespace

void dispatchEvent(AppState& state) {
    switch (state.event.type) {
    case SDL_MOUSEBUTTONUP:
        state.input.clickLatch = false;
        break;
    case SDL_QUIT:
        state.running = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A press while another button is still down does nothing, so one press acts once.
        if (!state.input.clickLatch && state.event.button.button == SDL_BUTTON_LEFT) {
            carryOut(state, handlePress(state.input, state.event.button.x, state.event.button.y));
        }
        state.input.clickLatch = true;
        break;
    case SDL_KEYDOWN:
        if (state.input.editMode) {
            carryOut(state, handleEditKey(state.input, state.event.key.keysym));
        }
        break;
    default:
        break;
    }
}

void runTick(AppState& state) {
    state.now = clockNow(state.clock);
    ClockState& clock = state.clockState;
    ringAlerts(state, updateClock(clock, state.now, state.input.options[Option::Fouineur], state.input.options[Option::Piston]));
    if (state.input.editMode) {
        blinkCaret(state.input);
    }
    renderClockRows(state.window, state.fonts, clock, state.input);
    if (state.input.refusalTicks > 0) {
        --state.input.refusalTicks;
    }
    tendRefresh(state);
    readCityReportIfChanged(state.city, state.fonts.panelFont.get());

    if (state.window.words.caption != state.window.captionShown) {
        SDL_WM_SetCaption(state.window.words.caption.c_str(), nullptr);
        state.window.captionShown = state.window.words.caption;
    }
    tellPlayerNotes(state);
    drawMainWindow(state.window, state.fonts, state.input, state.now);
    std::string failure = state.window.drawingFailure;
    if (state.input.panelMode == PanelMode::City) {
        drawCityPanel(state.window.screen, state.cityPanel, state.fonts, state.city);
        failure = failure.empty() ? state.cityPanel.drawingFailure : failure;
    }
    // A frame missing a picture costs the player that picture, never the clock.
    logOnce(state.said, "frame", LogLevel::Error, failure.empty() ? "" : "Erreur de blit : " + failure);
    SDL_Flip(state.window.screen);
    restWhenQuiet(state.sounds);
}

void runPass(AppState& state) {
    state.now = clockNow(state.clock);
    while (SDL_PollEvent(&state.event)) {
        dispatchEvent(state);
    }
    if (hangUpPending()) {
        state.running = false;
    }
    // The desktop bus's answers, taken without waiting: the bus never holds a frame or the quit.
    tendDesktopNotifier(state.notifier, state.now);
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
