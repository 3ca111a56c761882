// The loop: it sleeps until something can change the window or ring, in one wait on the X
// connection, the download worker's wake-up and the signals; then takes every pending event and runs
// a Tick, which paints and presents only what changed.
#pragma once

#include <cstdint>

struct AppState;

// The step of every blink: the caret's, and the attack's word, which stands four steps.
constexpr int64_t kBlinkPhaseMs = 250;

// Acts on the event held in state.event.
void dispatchEvent(AppState& state);

// Brings everything up to this instant: rings what is due, takes in the worker's results, and
// paints and presents the boxes that changed (nothing when none did).
void runTick(AppState& state);

// How long the loop may sleep from this instant before something can change: to the wall clock's
// next second, or to the next blink step while something blinks or a sample may end.
int64_t msUntilNextChange(const AppState& state, int64_t nowMs);

// One pass: every pending event, a Tick, then the wait until something can change. Under a test
// clock the wait moves the clock forward instead, unless a descriptor is ready at once.
void runPass(AppState& state);

// Waits at most timeoutMs for the X connection, the worker's wake-up or a signal; true when one of
// them woke it before the time was up.
bool waitForWake(const AppState& state, int timeoutMs);

void runMainLoop(AppState& state);
