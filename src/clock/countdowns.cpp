#include "clock/countdowns.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <limits>

namespace {

constexpr int64_t kSearchPeriod = 2 * 3600;
constexpr int64_t kScavengerSearchPeriod = 3600 + 30 * 60;

// A moment missed by more than this (machine asleep, clock set forward) is no longer worth a sound.
constexpr int64_t kCatchUpSeconds = 59;

bool isMoment(const std::tm& local, const DayMoment& moment, bool optionPiston) {
    return momentApplies(moment, optionPiston) && local.tm_hour == moment.hour &&
           local.tm_min == moment.minute && local.tm_sec == 0;
}

static_assert(std::size(kDayMoments) <= std::tuple_size<decltype(ClockState::momentRungOn)>::value,
              "one date kept for each of the day's moments");

int localDate(const std::tm& local) {
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Every second since the last one rung is looked at once, so a moment rings once however many
// Ticks fall in its second, and also when no Tick fell in it at all. A moment rings once a date:
// a clock set back (by hand, by a time server) passes it again without a second sound.
void collectDueMoments(ClockState& clock, time_t now, bool optionPiston, std::vector<DueAlert>& due) {
    if (now > clock.lastSoundCheck) {
        const time_t first = std::max<time_t>(clock.lastSoundCheck + 1, now - kCatchUpSeconds);
        for (time_t t = first; t <= now; ++t) {
            const std::tm local = localTime(t);
            for (std::size_t i = 0; i < std::size(kDayMoments); ++i) {
                const DayMoment& moment = kDayMoments[i];
                if (isMoment(local, moment, optionPiston) && clock.momentRungOn[i] != localDate(local)) {
                    clock.momentRungOn[i] = localDate(local);
                    due.push_back({moment.moment, moment.sample});
                }
            }
        }
    }
    // A clock set back starts over from its new instant.
    clock.lastSoundCheck = now;
}

// The countdown reads 00:00:01 during its target's last second. A target typed less than a second
// ahead has that second already under way when it is armed: it is looked for apart from the fixed
// moments, from the arming second on, so that it rings at this Tick or the next.
void collectSearchOver(ClockState& clock, time_t now, std::vector<DueAlert>& due) {
    const time_t lastSecond = clock.searchTarget - 1;
    const time_t first = std::max<time_t>(clock.searchOverCheck + 1, now - kCatchUpSeconds);
    if (first <= lastSecond && lastSecond <= now) {
        due.push_back({AlertMoment::SearchOver, SoundId::SearchOver});
    }
    clock.searchOverCheck = now;
}

// Truncating toward zero, so a negative total gives fields that are all 0 or negative.
TimeOfDay splitSeconds(int64_t total) {
    constexpr int64_t kMostHours = std::numeric_limits<int32_t>::max();
    const int64_t hours = std::clamp(total / 3600, -kMostHours, kMostHours);
    const int64_t rest = total % 3600;
    return TimeOfDay{static_cast<int32_t>(hours), static_cast<int32_t>(rest / 60),
                     static_cast<double>(rest % 60)};
}

// Real seconds, not clock-face seconds, so the count stays right on the nights the clocks change.
int64_t secondsUntilToday(time_t now, int hour, int minute, int second) {
    std::tm target = localTime(now);
    target.tm_hour = hour;
    target.tm_min = minute;
    target.tm_sec = second;
    target.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&target)) - now;
}

void updateSearchCountdown(ClockState& clock, time_t now, bool optionFouineur) {
    int64_t remaining = static_cast<int64_t>(clock.searchTarget) - now;
    if (remaining <= 0) {
        // Shown as 00:00:00 for this Tick; a target already past (a held-up loop, a typed
        // duration in the past) starts over at once instead of counting below zero.
        remaining = 0;
        rearmSearchTarget(clock, now, optionFouineur);
    }
    clock.searchCountdown = splitSeconds(remaining);
}

void updateDayNightRow(ClockState& clock, time_t now) {
    const int hour = readClockField(now, ClockField::hour);
    if (hour < 7) {
        clock.dayPhase = DayPhase::BeforeDawn;
        clock.dayNightCountdown = splitSeconds(secondsUntilToday(now, 6, 59, 59));
    } else {
        clock.dayPhase = hour > 18 ? DayPhase::Night : DayPhase::Day;
        clock.dayNightCountdown = splitSeconds(secondsUntilToday(now, 18, 59, 59));
    }
}

void updateAttackRow(ClockState& clock, time_t now) {
    if (isAttackWindow(now)) {
        clock.attackPhase = AttackPhase::UnderWay;
        clock.attackCountdown = splitSeconds(secondsUntilToday(now, 0, 39, 59));
    } else {
        clock.attackPhase = AttackPhase::Coming;
        clock.attackCountdown = splitSeconds(secondsUntilToday(now, 23, 59, 59));
    }
}

}  // namespace

void rearmSearchTarget(ClockState& clock, time_t now, bool optionFouineur) {
    clock.searchTarget = now + (optionFouineur ? kScavengerSearchPeriod : kSearchPeriod);
    clock.searchOverCheck = now - 1;
}

void resumeSearchTarget(ClockState& clock, time_t now, time_t savedEnd, bool optionFouineur) {
    // Six typed digits reach 99:99:99, a little over 101 hours.
    constexpr int64_t kLongestEntry = 99 * 3600 + 99 * 60 + 99;
    const int64_t ahead = static_cast<int64_t>(savedEnd) - now;
    if (savedEnd <= 0 || ahead > kLongestEntry) {
        rearmSearchTarget(clock, now, optionFouineur);
        return;
    }
    const int64_t period = optionFouineur ? kScavengerSearchPeriod : kSearchPeriod;
    const int64_t periodsPast = ahead > 0 ? 0 : -ahead / period + 1;
    clock.searchTarget = static_cast<time_t>(savedEnd + periodsPast * period);
    clock.searchOverCheck = now - 1;
}

void armSearchTarget(ClockState& clock, time_t now, const TimeOfDay& duration) {
    const int64_t seconds = int64_t{3600} * duration.hours + int64_t{60} * duration.minutes +
                            wholeSeconds(duration.seconds);
    clock.searchTarget = now + seconds;
    clock.searchOverCheck = now - 1;
}

std::vector<DueAlert> updateClock(ClockState& clock, time_t now, bool optionFouineur,
                                  bool optionPiston) {
    std::vector<DueAlert> due;
    // Before any re-arm of this Tick, so that a target whose last second no Tick saw still rings.
    collectDueMoments(clock, now, optionPiston, due);
    collectSearchOver(clock, now, due);
    updateSearchCountdown(clock, now, optionFouineur);
    updateDayNightRow(clock, now);
    updateAttackRow(clock, now);
    return due;
}
