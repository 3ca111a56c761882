#include "clock/countdowns.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <limits>

namespace {

constexpr int64_t kSearchPeriod = 2 * 3600;
constexpr int64_t kFouineurSearchPeriod = 3600 + 30 * 60;

constexpr int64_t searchPeriod(bool optionFouineur) {
    return optionFouineur ? kFouineurSearchPeriod : kSearchPeriod;
}

// A moment the piston-lock moves keeps the dates it rang on apart for each of its two times, so
// that switching the option between them never silences the other.
static_assert(2 * kDayMomentCount <= std::tuple_size<decltype(ClockState::momentRungOn)>::value,
              "dates kept for each of the day's moments");

int localDate(time_t instant) {
    const std::tm local = localTime(instant);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The last instant, at or before now, at which the local clock read the moment's hour:minute:00.
time_t latestOccurrence(time_t now, int minuteOfDay) {
    const std::tm today = localTime(now);
    time_t at = now;
    for (int daysBack = 0; daysBack < 3; ++daysBack) {
        std::tm target = today;
        target.tm_mday -= daysBack;
        target.tm_hour = minuteOfDay / 60;
        target.tm_min = minuteOfDay % 60;
        target.tm_sec = 0;
        target.tm_isdst = -1;
        at = std::mktime(&target);
        if (at <= now) {
            break;
        }
    }
    return at;
}

// Remembers that the moment rang on this date; false when it already had.
bool noteRungOn(std::array<int, kRungDatesKept>& dates, int date) {
    if (std::find(dates.begin(), dates.end(), date) != dates.end()) {
        return false;
    }
    *std::min_element(dates.begin(), dates.end()) = date;
    return true;
}

// A moment rings at the first Tick after it came, however many Ticks fall in its second, and also
// when no Tick fell in it at all: late, while its table row says it is still worth it; once a date,
// however the clock is set back and forward across it (by hand, by a time server).
void collectDueMoments(ClockState& clock, time_t now, bool optionPiston, std::vector<DueAlert>& due) {
    if (now > clock.lastSoundCheck) {
        // Most Ticks are far from every moment: the clock face's seconds since the moment, off by
        // at most the hour of a change of time, rule them out without asking the calendar.
        const std::tm local = localTime(now);
        const int64_t faceSeconds = int64_t{3600} * local.tm_hour + 60 * local.tm_min + local.tm_sec;
        std::vector<std::pair<time_t, DueAlert>> came;
        for (std::size_t i = 0; i < kDayMomentCount; ++i) {
            const DayMoment& moment = kDayMoments[i];
            const int minuteOfDay = momentMinuteOfDay(moment.moment, optionPiston);
            const int64_t lateSeconds = int64_t{60} * momentLateMinutes(moment, optionPiston);
            const int64_t sinceOnFace = ((faceSeconds - int64_t{60} * minuteOfDay) % 86400 + 86400) % 86400;
            const int64_t mostSince = std::min<int64_t>(now - clock.lastSoundCheck, lateSeconds);
            if (sinceOnFace > mostSince + 3600) {
                continue;
            }
            const bool moved = optionPiston && moment.pistonShiftMinutes != 0;
            const time_t at = latestOccurrence(now, minuteOfDay);
            if (at > clock.lastSoundCheck && at <= now && now - at < lateSeconds &&
                noteRungOn(clock.momentRungOn[moved ? kDayMomentCount + i : i], localDate(at))) {
                came.push_back({at, DueAlert{moment.moment, moment.sound}});
            }
        }
        std::stable_sort(came.begin(), came.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [at, alert] : came) {
            due.push_back(alert);
        }
    }
    // A clock set back starts over from its new instant.
    clock.lastSoundCheck = now;
}

// The countdown reads 00:00:01 during its target's last second. A target typed less than a second
// ahead has that second already under way when it is armed: it is looked for apart from the fixed
// moments, from the arming second on, so that it rings at this Tick or the next.
// Late, it rings while the next search is not yet due: less than one period after its last second.
void collectSearchOver(ClockState& clock, time_t now, bool optionFouineur, std::vector<DueAlert>& due) {
    const time_t lastSecond = clock.searchTarget - 1;
    const time_t first = std::max<time_t>(clock.searchOverCheck + 1, now - searchPeriod(optionFouineur) + 1);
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
    clock.searchTarget = now + searchPeriod(optionFouineur);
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
    const int64_t period = searchPeriod(optionFouineur);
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
    collectSearchOver(clock, now, optionFouineur, due);
    updateSearchCountdown(clock, now, optionFouineur);
    updateDayNightRow(clock, now);
    updateAttackRow(clock, now);
    return due;
}
