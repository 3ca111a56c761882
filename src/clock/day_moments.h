// The game's day as the clock knows it: every moment it rings at, with its sample, its clock time
// and how long it is still worth ringing late. The clock rings them and the notifications say their
// times, all from this one table.
#pragma once

#include "sound/sound_id.h"

#include <cstdio>
#include <string>

enum class AlertMoment {
    ReturnHome,   // 23:30, or 23:15 with the piston-lock
    GateClosing,  // 23:45, or 23:30 with the piston-lock
    AttackStart,  // 00:00
    AttackEnd,    // 00:40
    NightSoon,    // 18:45
    Nightfall,    // 19:00
    Daybreak,     // 07:00
    SearchOver,   // the search countdown ran out: no clock time of its own
};

enum class PistonRule { any, withoutPiston, withPiston };

struct DayMoment {
    AlertMoment moment;
    SoundId sample;
    int hour;
    int minute;
    PistonRule rule;
    // A moment the clock did not see come (the machine asleep, the loop held up, the clock put
    // forward) still rings, once, while it is less than this many minutes late: while it can still
    // be acted on.
    int lateMinutes;
};

// The piston-lock closes the gate at 23:30 instead of 23:45, so both evening alerts come earlier.
// Late, the call home is worth hearing until the gate closes, the gate until the attack, the attack
// until its end; the others only tell the hour, and a quarter of an hour late they tell nothing.
inline constexpr DayMoment kDayMoments[] = {
    {AlertMoment::ReturnHome, SoundId::ReturnAlert, 23, 30, PistonRule::withoutPiston, 15},
    {AlertMoment::GateClosing, SoundId::DoorAlert, 23, 45, PistonRule::withoutPiston, 15},
    {AlertMoment::ReturnHome, SoundId::ReturnAlert, 23, 15, PistonRule::withPiston, 15},
    {AlertMoment::GateClosing, SoundId::DoorAlert, 23, 30, PistonRule::withPiston, 30},
    {AlertMoment::AttackStart, SoundId::AttackAlert, 0, 0, PistonRule::any, 40},
    {AlertMoment::AttackEnd, SoundId::AttackAlert, 0, 40, PistonRule::any, 15},
    {AlertMoment::NightSoon, SoundId::Night, 18, 45, PistonRule::any, 15},
    {AlertMoment::Nightfall, SoundId::Night, 19, 0, PistonRule::any, 15},
    {AlertMoment::Daybreak, SoundId::Night, 7, 0, PistonRule::any, 15},
};
// The search's end has no clock time: late, it rings until the next search would be due, that is
// while it is less than one search period late (countdowns.cpp).

constexpr bool momentApplies(const DayMoment& moment, bool optionPiston) {
    switch (moment.rule) {
    case PistonRule::withoutPiston:
        return !optionPiston;
    case PistonRule::withPiston:
        return optionPiston;
    case PistonRule::any:
        break;
    }
    return true;
}

// The moment as the option places it; SearchOver, which has no clock time, stands at 00:00.
constexpr DayMoment dayMoment(AlertMoment moment, bool optionPiston) {
    for (const DayMoment& candidate : kDayMoments) {
        if (candidate.moment == moment && momentApplies(candidate, optionPiston)) {
            return candidate;
        }
    }
    return DayMoment{moment, SoundId::SearchOver, 0, 0, PistonRule::any, 0};
}

// "HH:MM", as the notifications write a moment.
inline std::string momentClockText(const DayMoment& moment) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", moment.hour % 100, moment.minute % 100);
    return text;
}
