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
