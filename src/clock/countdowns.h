// The three countdown rows, the search target, the caption and the sounds of fixed moments.
#pragma once

#include "clock/time_of_day.h"
#include "sound/sound_bank.h"

struct AppState;

// The first step of every Tick, at state.now: countdowns, texts, labels, day/night icon, and the
// sounds whose moment came since the previous Tick.
void updateClock(AppState& state);

// "GW - " and the countdown the player cares about now, as the window caption.
void updateCaption(AppState& state);

// Now plus 2 h, or plus 1 h 30 while the scavenger option is on.
void rearmSearchTarget(AppState& state);

// Now plus a typed duration, which may be negative or put the target in the past.
void armSearchTarget(AppState& state, const TimeOfDay& duration);
