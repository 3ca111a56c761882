// The game's day as the clock knows it: every moment it rings at, one row each, with its clock time,
// how the piston-lock moves it, how long it is still worth ringing late, its sample, and the key of
// its notice's words (made by the notices, ui/notices.cpp, from that key alone). The clock rings
// them and the notifications say their times, all from this one table.
#pragma once

#include "sound/sound_id.h"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>

// Each moment's key: what it stands for, which the notices word.
enum class AlertMoment {
    ReturnHome,
    GateClosing,
    AttackStart,
    AttackEnd,
    NightSoon,
    Nightfall,
    Daybreak,
    SearchOver,  // the search countdown ran out: no clock time of its own, no row
};

// How long a moment the clock did not see come (the machine asleep, the loop held up, the clock put
// forward) still rings, once: for a number of minutes, or until another moment comes, while it can
// still be acted on.
struct Lateness {
    int minutes;
    bool untilMoment;
    AlertMoment until;
};
constexpr Lateness lateFor(int minutes) {
    return {minutes, false, AlertMoment::SearchOver};
}
constexpr Lateness lateUntil(AlertMoment moment) {
    return {0, true, moment};
}

struct DayMoment {
    AlertMoment moment;
    int hour;
    int minute;
    int pistonShiftMinutes;  // how the piston-lock, once built, moves it
    Lateness late;
    SoundId sound;
    bool evening;  // its notice tells where the player stands and offers the town
};

// The piston-lock closes the gate at 23:30 instead of 23:45, so both evening alerts come earlier.
// Late, the call home is worth hearing until the gate closes, the gate until the attack, the attack
// until its end; the others only tell the hour, and a quarter of an hour late they tell nothing.
inline constexpr DayMoment kDayMoments[] = {
    {AlertMoment::ReturnHome, 23, 30, -15, lateUntil(AlertMoment::GateClosing), SoundId::ReturnAlert, true},
    {AlertMoment::GateClosing, 23, 45, -15, lateUntil(AlertMoment::AttackStart), SoundId::GateAlert, true},
    {AlertMoment::AttackStart, 0, 0, 0, lateUntil(AlertMoment::AttackEnd), SoundId::AttackAlert, false},
    {AlertMoment::AttackEnd, 0, 40, 0, lateFor(15), SoundId::AttackAlert, false},
    {AlertMoment::NightSoon, 18, 45, 0, lateFor(15), SoundId::Night, false},
    {AlertMoment::Nightfall, 19, 0, 0, lateFor(15), SoundId::Night, false},
    {AlertMoment::Daybreak, 7, 0, 0, lateFor(15), SoundId::Night, false},
};
constexpr std::size_t kDayMomentCount = std::size(kDayMoments);
// The search's end has no clock time: late, it rings until the next search would be due, that is
// while it is less than one search period late (countdowns.cpp).

// A moment's row, or nullptr for SearchOver.
constexpr const DayMoment* dayMomentRow(AlertMoment moment) {
    for (const DayMoment& row : kDayMoments) {
        if (row.moment == moment) {
            return &row;
        }
    }
    return nullptr;
}

// The moment's minutes past midnight as the option places it; SearchOver stands at 00:00.
constexpr int momentMinuteOfDay(AlertMoment moment, bool optionPiston) {
    const DayMoment* row = dayMomentRow(moment);
    if (row == nullptr) {
        return 0;
    }
    const int minutes = row->hour * 60 + row->minute + (optionPiston ? row->pistonShiftMinutes : 0);
    return (minutes % 1440 + 1440) % 1440;
}

// How many minutes late the moment still rings, as the option places it and the one it waits for.
constexpr int momentLateMinutes(const DayMoment& row, bool optionPiston) {
    if (!row.late.untilMoment) {
        return row.late.minutes;
    }
    const int gap = momentMinuteOfDay(row.late.until, optionPiston) - momentMinuteOfDay(row.moment, optionPiston);
    return (gap % 1440 + 1440) % 1440;
}

constexpr bool eveningMoment(AlertMoment moment) {
    const DayMoment* row = dayMomentRow(moment);
    return row != nullptr && row->evening;
}

// "HH:MM", as the notifications write a moment.
inline std::string momentClockText(AlertMoment moment, bool optionPiston) {
    const int minutes = momentMinuteOfDay(moment, optionPiston);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return text;
}
