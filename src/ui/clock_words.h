// What the clock's rows and the window's caption say: every word the clock shows, made from its numbers.
#pragma once

#include "clock/clock_state.h"

#include <string>

struct ClockWords {
    std::string searchValue;  // the countdown, the attack's blinking word, or the entry being typed
    std::string attackLabel;
    std::string attackValue;
    std::string dayNightLabel;
    std::string dayNightValue;
    std::string caption;  // "GW - " and the countdown the player cares about now
};

// The words of one Tick. While the attack is under way its two words blink over the search value,
// four Ticks each: blinkStep counts those Ticks and is moved on by each call. An entry being typed
// (editing) shows in the search value instead.
ClockWords clockWords(const ClockState& clock, int& blinkStep, bool editing, const std::string& typedText);
