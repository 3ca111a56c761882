#include "clock/wall_clock.h"

#include <cstdlib>

void setTestClock(WallClock& clock, time_t instant) {
    clock.isTest = true;
    clock.testMs = static_cast<int64_t>(instant) * 1000;
    clock.testBaseMs = clock.testMs;
}

void stepTestClock(WallClock& clock, int64_t milliseconds) {
    clock.testMs += milliseconds;
}

time_t clockNow(const WallClock& clock) {
    if (clock.isTest) {
        return static_cast<time_t>(clock.testMs / 1000);
    }
    return std::time(nullptr);
}

Uint32 clockTicks(const WallClock& clock) {
    if (clock.isTest) {
        return static_cast<Uint32>(clock.testMs - clock.testBaseMs);
    }
    return SDL_GetTicks();
}

void clockSleep(WallClock& clock, Uint32 milliseconds) {
    if (clock.isTest) {
        stepTestClock(clock, milliseconds);
    } else {
        SDL_Delay(milliseconds);
    }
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
