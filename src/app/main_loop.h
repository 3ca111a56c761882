// The loop: every pending event once, and a Tick every 250 milliseconds.
#pragma once

struct AppState;

// Acts on the event held in state.event.
void dispatchEvent(AppState& state);

// Recomputes everything, reads the feed if it changed, repaints the whole window and shows it.
void runTick(AppState& state);

// One pass: every pending event, then a Tick when one is due or a wait until it is.
void runPass(AppState& state);

void runMainLoop(AppState& state);
