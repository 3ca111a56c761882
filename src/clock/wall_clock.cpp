#include "clock/wall_clock.h"

#include <cstdlib>
#include <time.h>

void setTestClock(WallClock& clock, time_t instant) {
    clock.isTest = true;
    clock.testMs = static_cast<int64_t>(instant) * 1000;
}

void stepTestClock(WallClock& clock, int64_t milliseconds) {
    clock.testMs += milliseconds;
}

int64_t clockNowMs(const WallClock& clock) {
    if (clock.isTest) {
        return clock.testMs;
    }
    // Not time(): it may read a coarser clock that turns its second a few milliseconds late, and
    // the loop wakes on the second of this one.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

time_t clockNow(const WallClock& clock) {
    const int64_t ms = clockNowMs(clock);
    // Floored, so that an instant before the epoch still falls in its own second.
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

void useGameTimeZone() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    // Without the time zone database glibc quietly falls back to UTC: Paris's own rule, as it
    // stands since 1996, then serves (Central European Time, summer time from the last Sunday of
    // March to the last Sunday of October).
    constexpr time_t kAWinterNoon = 1767268800;  // 2026-01-01 12:00 UTC
    if (localTime(kAWinterNoon).tm_gmtoff != 3600) {
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
}

std::tm localTime(time_t instant) {
    std::tm fields{};
    localtime_r(&instant, &fields);
    return fields;
}
