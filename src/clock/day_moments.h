// The game's day as the clock knows it: every moment it rings at, with its sample and its clock
// time. The clock rings them and the notifications say their times, all from this one table.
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
};

// The piston-lock closes the gate at 23:30 instead of 23:45, so both evening alerts come earlier.
inline constexpr DayMoment kDayMoments[] = {
    {AlertMoment::ReturnHome, SoundId::ReturnAlert, 23, 30, PistonRule::withoutPiston},
    {AlertMoment::GateClosing, SoundId::DoorAlert, 23, 45, PistonRule::withoutPiston},
    {AlertMoment::ReturnHome, SoundId::ReturnAlert, 23, 15, PistonRule::withPiston},
    {AlertMoment::GateClosing, SoundId::DoorAlert, 23, 30, PistonRule::withPiston},
    {AlertMoment::AttackStart, SoundId::AttackAlert, 0, 0, PistonRule::any},
    {AlertMoment::AttackEnd, SoundId::AttackAlert, 0, 40, PistonRule::any},
    {AlertMoment::NightSoon, SoundId::Night, 18, 45, PistonRule::any},
    {AlertMoment::Nightfall, SoundId::Night, 19, 0, PistonRule::any},
    {AlertMoment::Daybreak, SoundId::Night, 7, 0, PistonRule::any},
};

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
    return DayMoment{moment, SoundId::SearchOver, 0, 0, PistonRule::any};
}

// "HH:MM", as the notifications write a moment.
inline std::string momentClockText(const DayMoment& moment) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", moment.hour % 100, moment.minute % 100);
    return text;
}
