// What the clock knows between two Ticks: the search target, the three countdowns and their texts.
#pragma once

#include "clock/time_of_day.h"

#include <array>
#include <ctime>
#include <string>

// The day/night row's picture: the dawn before 07:00, the camp fire after.
enum class DayNightIcon { Dawn, CampFire };

struct ClockState {
    time_t searchTarget = 0;  // the instant at which the search countdown ends
    TimeOfDay searchCountdown{2, 0, 0.0};
    std::string searchText;
    TimeOfDay dayNightCountdown;
    std::string dayNightText;
    std::string dayNightLabel;
    DayNightIcon dayNightIcon = DayNightIcon::CampFire;
    TimeOfDay attackCountdown;
    std::string attackText;
    std::string attackLabel;
    int attackBlinkCounter = 0;
    std::string captionText;
    time_t lastSoundCheck = 0;  // moments up to this instant have been rung
    // The local date (year * 10000 + month * 100 + day) on which each of the day's moments last
    // rang, in the order of their table: a clock set back across a moment does not ring it twice.
    std::array<int, 16> momentRungOn{};
    // The current target's last second has been looked for up to this instant. Arming a target sets
    // it back before the arming second, which the moments may already have passed.
    time_t searchOverCheck = 0;
};
