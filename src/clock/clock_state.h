// What the clock knows between two Ticks: the search target, the three countdowns and the phases of
// the day and of the attack. Numbers only: the window words them.
#pragma once

#include "clock/time_of_day.h"

#include <array>
#include <ctime>

// The day/night row counts to daybreak before 07:00, to nightfall until 19:00, and to nothing after.
enum class DayPhase { BeforeDawn, Day, Night };

// The attack row counts to the next attack, or, while one is under way (00:00 to 00:40), to its end.
enum class AttackPhase { Coming, UnderWay };

// A clock swung back and forth across more dates than this is not one anybody lives by.
constexpr std::size_t kRungDatesKept = 4;

struct ClockState {
    time_t searchTarget = 0;  // the instant at which the search countdown ends
    TimeOfDay searchCountdown{2, 0, 0.0};
    DayPhase dayPhase = DayPhase::Day;
    TimeOfDay dayNightCountdown;
    AttackPhase attackPhase = AttackPhase::Coming;
    TimeOfDay attackCountdown;
    time_t lastSoundCheck = 0;  // moments up to this instant have been rung
    // The local dates (year * 10000 + month * 100 + day) on which each of the day's moments rang
    // lately, in the order of their table and then, for those the piston-lock moves, at their moved
    // time, the latest kept: a clock set back across a moment, or
    // back a day and forward again, does not ring a date's moment twice.
    std::array<std::array<int, kRungDatesKept>, 16> momentRungOn{};
    // The current target's last second has been looked for up to this instant. Arming a target sets
    // it back before the arming second, which the moments may already have passed.
    time_t searchOverCheck = 0;
};
