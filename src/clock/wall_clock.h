// Where the program's time comes from: the machine's clock, or in tests a clock that stands at any
// instant and moves only when it is stepped.
#pragma once

#include <cstdint>
#include <ctime>

struct WallClock {
    bool isTest = false;
    int64_t testMs = 0;  // the test instant, in milliseconds since the epoch
};

// Puts the clock at a fixed instant (seconds since the epoch).
void setTestClock(WallClock& clock, time_t instant);
void stepTestClock(WallClock& clock, int64_t milliseconds);

// Milliseconds since the epoch, from the same clock as clockNow: a second read here has begun for
// clockNow too.
int64_t clockNowMs(const WallClock& clock);

// Seconds since the epoch.
time_t clockNow(const WallClock& clock);

// The game's day is Paris's: the attack strikes at midnight in Paris, wherever the player is. Sets
// the process's time zone to Europe/Paris, so that every local time below (the alerts, the
// countdowns, the caption, the refresh's schedule) is Paris time. Must run before any other thread
// exists: the time zone is read by every conversion of every thread.
void useGameTimeZone();

// The local broken-down time of an instant, in the game's time zone once useGameTimeZone ran.
std::tm localTime(time_t instant);
