#include <gtest/gtest.h>
#include "clock/wall_clock.h"
TEST(WallClock, TestClockStandsStillUntilStepped) {
    WallClock clock;
    setTestClock(clock, 1000);
    EXPECT_EQ(clockNow(clock), 1000);
    EXPECT_EQ(clockTicks(clock), 0u);
    clockSleep(clock, 1500);
    EXPECT_EQ(clockNow(clock), 1001);
    EXPECT_EQ(clockTicks(clock), 1500u);
}

namespace {

// An instant given by its UTC reading.
time_t utcInstant(int year, int month, int day, int hour, int minute) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return timegm(&fields);
}

struct ParisReading {
    time_t instant;
    int hour;
    int minute;
};

// The evening alert's minute in winter and in summer, and both sides of the two changes of 2026
// (29 March and 25 October, at 01:00 UTC).
const ParisReading kParisReadings[] = {
    {utcInstant(2026, 12, 16, 22, 30), 23, 30}, {utcInstant(2026, 7, 15, 21, 30), 23, 30},
    {utcInstant(2026, 3, 29, 0, 59), 1, 59},    {utcInstant(2026, 3, 29, 1, 0), 3, 0},
    {utcInstant(2026, 10, 25, 0, 59), 2, 59},   {utcInstant(2026, 10, 25, 1, 0), 2, 0},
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
