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

// Seconds since the epoch, as time() gives them.
time_t clockNow(const WallClock& clock);

// Milliseconds since start, as SDL_GetTicks gives them.
Uint32 clockTicks(const WallClock& clock);

// Waits; a test clock moves forward instead.
void clockSleep(WallClock& clock, Uint32 milliseconds);

// The game's day is Paris's: the attack strikes at midnight in Paris, wherever the player is. Sets
// the process's time zone to Europe/Paris, so that every local time below (the alerts, the
// countdowns, the caption, the refresh's schedule) is Paris time. Must run before any other thread
// exists: the time zone is read by every conversion of every thread.
void useGameTimeZone();

// The local broken-down time of an instant, in the game's time zone once useGameTimeZone ran.
std::tm localTime(time_t instant);
