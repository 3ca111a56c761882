// Where the program's time comes from: the machine's clock, or in tests a clock that stands at any
// instant and moves only when it is stepped.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <ctime>

struct WallClock {
    bool isTest = false;
    int64_t testMs = 0;      // the test instant, in milliseconds since the epoch
    int64_t testBaseMs = 0;  // the test instant at which the millisecond ticks read 0
};

// Puts the clock at a fixed instant (seconds since the epoch) with its ticks at 0.
void setTestClock(WallClock& clock, time_t instant);
void stepTestClock(WallClock& clock, int64_t milliseconds);

// Milliseconds since the epoch, from the same clock as clockNow: a second read here has begun for
// clockNow too.
int64_t clockNowMs(const WallClock& clock);

// Seconds since the epoch.
time_t clockNow(const WallClock& clock);

// Milliseconds since start, as SDL_GetTicks gives them.
Uint32 clockTicks(const WallClock& clock);

// Waits; a test clock moves forward instead.
void clockSleep(WallClock& clock, Uint32 milliseconds);

// The local broken-down time of an instant, in the machine's time zone.
std::tm localTime(time_t instant);
