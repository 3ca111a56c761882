#include "app/main_loop.h"

#include "app/actions.h"
#include "app/alerts.h"
#include "app/app_state.h"
#include "app/frame.h"
#include "app/player_notes.h"
#include "app/player_settings.h"
#include "app/refresh.h"
#include "base/log_words.h"
#include "city/feed_worker.h"
#include "clock/countdowns.h"
#include "ui/desktop_notifier.h"
#include "ui/input.h"
#include "ui/main_window.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

int64_t floorDiv(int64_t value, int64_t step) {
    return value >= 0 ? value / step : -((-value + step - 1) / step);
}

// A stopping signal (SIGTERM, SIGINT, SIGHUP), blocked since main and read here, ends the loop as
// closing the window does.
bool stopSignalled(const AppState& state) {
    if (state.signals < 0) {
        return false;
    }
    signalfd_siginfo info{};
    return read(state.signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

// The blink steps since the last Tick; a clock set back counts as one step, so the attack's word
// never stands still.
int64_t blinkSteps(AppState& state, int64_t nowMs) {
    const int64_t phase = floorDiv(nowMs, kBlinkPhaseMs);
    const int64_t steps = phase < state.lastPhase ? 1 : phase - state.lastPhase;
    state.lastPhase = phase;
    return steps;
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
        // A press on a name finds the list as the panel shows it.
        state.input.citizenCount = state.city.town.citizenCount;
        state.input.citizenNames = static_cast<int>(state.city.town.citizens.size());
        if (!state.input.clickLatch && state.event.button.button == SDL_BUTTON_LEFT) {
            carryOut(state, handlePress(state.input, state.event.button.x, state.event.button.y));
        } else if (!state.input.clickLatch && state.event.button.button == SDL_BUTTON_MIDDLE) {
            carryOut(state, handleMiddlePress(state.input, state.event.button.x, state.event.button.y));
        }
        state.input.clickLatch = true;
        break;
    case SDL_KEYDOWN:
        if (state.input.editMode || state.input.fieldEditing >= 0) {
            carryOut(state, handleEditKey(state.input, state.event.key.keysym));
        }
        break;
    case SDL_VIDEOEXPOSE:
        // What the display lost is given back whole.
        state.frame.whole = true;
        break;
    default:
        break;
    }
}

void runTick(AppState& state) {
    const int64_t nowMs = clockNowMs(state.clock);
    state.now = clockNow(state.clock);
    const int64_t steps = blinkSteps(state, nowMs);
    ClockState& clock = state.clockState;
    ringAlerts(state, updateClock(clock, state.now, state.input.options[Option::Fouineur],
                                  state.input.options[Option::Piston]));
    if (state.input.editMode || state.input.fieldEditing >= 0) {
        blinkCaret(state.input, state.lastPhase);
    }
    // The refusal stands for a number of blink steps of the wall clock, however many Ticks ran.
    state.input.refusalSteps = static_cast<int>(std::max<int64_t>(0, state.input.refusalSteps - steps));
    renderClockRows(state.window, state.fonts, clock, state.input, steps);
    tendRefresh(state);

    if (state.window.words.caption != state.window.captionShown) {
        SDL_WM_SetCaption(state.window.words.caption.c_str(), nullptr);
        state.window.captionShown = state.window.words.caption;
    }
    tellPlayerNotes(state);
    paintFrame(state);
    askChangedFeedReading(state);
    std::string failure = state.window.drawingFailure;
    if (state.input.panelMode == PanelMode::City) {
        failure = failure.empty() ? state.cityPanel.drawingFailure : failure;
    }
    failure = failure.empty() ? state.frame.drawn.failure : failure;
    // A frame missing a picture costs the player that picture, never the clock.
    logOnce(state.said, "frame", LogLevel::Error, failure.empty() ? "" : logWords(LogEvent::FrameNotDrawn, {"", "", failure}));
    // Quiet is counted in blink steps, not in passes, which an event may bring at any moment.
    if (steps > 0) {
        restWhenQuiet(state.sounds);
    }
}

int64_t msUntilNextChange(const AppState& state, int64_t nowMs) {
    int64_t next = (floorDiv(nowMs, 1000) + 1) * 1000;
    // A refused entry is taken back from the box at a blink step too.
    const bool blinking = state.input.editMode || state.input.fieldEditing >= 0 || state.input.refusalSteps > 0 ||
                          isAttackWindow(state.now);
    if (blinking || state.sounds.open) {
        next = std::min(next, (floorDiv(nowMs, kBlinkPhaseMs) + 1) * kBlinkPhaseMs);
    }
    return next - nowMs;
}

bool waitForWake(const AppState& state, int timeoutMs) {
    std::array<pollfd, 3> waits{};
    nfds_t count = 0;
    for (const int fd : {state.xConnection, state.city.worker ? state.city.worker->wakeLoop : -1, state.signals}) {
        if (fd >= 0) {
            waits[count++] = pollfd{fd, POLLIN, 0};
        }
    }
    return poll(waits.data(), count, timeoutMs) > 0;
}

void runPass(AppState& state) {
    while (state.window.screen != nullptr && SDL_PollEvent(&state.event)) {
        dispatchEvent(state);
    }
    if (state.window.screen == nullptr) {
        return;  // no window could be made again (reopenWindow): the loop has stopped
    }
    if (stopSignalled(state)) {
        state.running = false;
    }
    // The desktop bus's answers, taken without waiting: the bus never holds a frame or the quit.
    tendDesktopNotifier(state.notifier, state.now);
    // The clipboard's owner is never waited on: its answer is looked for at each pass.
    tendFieldPaste(state);
    if (state.city.worker) {
        drainWorkerWake(*state.city.worker);
    }
    runTick(state);
    if (!state.running) {
        return;
    }
    // Drawing and the caption talk to the X server, whose answers may bring events into the queue
    // without a byte left on the connection: those are taken now, not after the wait.
    SDL_PumpEvents();
    SDL_Event pending;
    if (SDL_PeepEvents(&pending, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) {
        return;
    }
    const int64_t wait = msUntilNextChange(state, clockNowMs(state.clock));
    ++state.wakeUps;
    if (state.clock.isTest) {
        if (!waitForWake(state, 0)) {
            stepTestClock(state.clock, wait);
        }
        return;
    }
    waitForWake(state, static_cast<int>(wait));
}

void runMainLoop(AppState& state) {
    while (state.running) {
        runPass(state);
    }
}
