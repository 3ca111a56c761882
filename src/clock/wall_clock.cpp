#include "clock/wall_clock.h"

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

std::tm localTime(time_t instant) {
    std::tm fields{};
    localtime_r(&instant, &fields);
    return fields;
}
