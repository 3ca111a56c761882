// What the clock's rows and the window's caption say: every word the clock shows, made from its numbers.
#pragma once

#include "clock/clock_state.h"

#include <cstdint>
#include <ctime>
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
// four blink steps (a quarter of a second each) per word: steps is how many blink steps passed since
// the previous Tick, the word shown is the one of the last of them (none: the word shown then
// stays), and blinkStep, the place in the word's turn, is moved on by them. An entry being typed
// (editing) shows in the search value instead.
ClockWords clockWords(const ClockState& clock, int& blinkStep, int64_t steps, bool editing,
                      const std::string& typedText);

// The search row's label, which never changes.
std::string searchRowLabel();

// What the search box shows for a moment after an entry it cannot arm.
std::string refusedEntryText();

// The date line at an instant: weekday, day, month, year (in French whatever the machine's locale)
// and the time to the second.
std::string formatDateLine(time_t now);
