#include <gtest/gtest.h>
#include "clock/wall_clock.h"
TEST(WallClock, TestClockStandsStillUntilStepped) {
    WallClock clock;
    setTestClock(clock, 1000);
    EXPECT_EQ(clockNow(clock), 1000);
    EXPECT_EQ(clockNowMs(clock), 1000000);
    stepTestClock(clock, 1500);
    EXPECT_EQ(clockNow(clock), 1001);
    EXPECT_EQ(clockNowMs(clock), 1001500);
}

namespace {

struct ParisReading {
    time_t instant;
    int hour;
    int minute;
};

// The evening alert's minute in winter and in summer, and both sides of the two changes of 2026
// (29 March and 25 October, at 01:00 UTC); the instants are written as seconds since the epoch, so
// that no time zone stands between the test and what it checks.
const ParisReading kParisReadings[] = {
    {1797460200, 23, 30},  // 2026-12-16 22:30 UTC
    {1784151000, 23, 30},  // 2026-07-15 21:30 UTC
    {1774745940, 1, 59},   // 2026-03-29 00:59 UTC
    {1774746000, 3, 0},    // 2026-03-29 01:00 UTC
    {1792889940, 2, 59},   // 2026-10-25 00:59 UTC
    {1792890000, 2, 0},    // 2026-10-25 01:00 UTC
};

void expectParisReadings(const char* zone) {
    for (const ParisReading& reading : kParisReadings) {
        const std::tm local = localTime(reading.instant);
        EXPECT_EQ(local.tm_hour, reading.hour) << zone << " at " << reading.instant;
        EXPECT_EQ(local.tm_min, reading.minute) << zone << " at " << reading.instant;
    }
}

}  // namespace

// Whatever zone the machine runs on, the game's moments are read in Paris.
TEST(WallClock, GameTimeZoneIsParisWhateverTheMachineSays) {
    for (const char* zone : {"America/Montreal", "Asia/Tokyo", "UTC", "Europe/Paris"}) {
        setenv("TZ", zone, 1);
        tzset();
        useGameTimeZone();
        expectParisReadings(zone);
    }
}

// A machine without the time zone database still keeps Paris's hours and its summer time.
TEST(WallClock, GameTimeZoneWithoutTheDatabase) {
    setenv("TZ", "Asia/Tokyo", 1);
    setenv("TZDIR", "/nonexistent-zoneinfo", 1);
    tzset();
    useGameTimeZone();
    unsetenv("TZDIR");
    expectParisReadings("Paris's rule");
    useGameTimeZone();
}
