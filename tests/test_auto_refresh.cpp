// The automatic refresh over hours of a test clock: which instants ask the server, and which never.
#include "app/test_knobs.h"
#include "city/auto_refresh.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string clockFace(time_t instant) {
    const std::tm local = localTime(instant);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

struct Schedule {
    AutoRefresh refresh;
    RefreshScene scene;
    std::vector<std::string> requests;  // clock faces of the automatic requests
    bool serverFails = false;
    ServerLimits limits;  // what each answer says of the server's limits

    // Four Ticks a second, as the loop asks, from `from` up to but not including `to`.
    void over(time_t from, time_t to) {
        for (time_t now = from; now < to; ++now) {
            for (int tick = 0; tick < 4; ++tick) {
                if (dueAutomaticRefresh(refresh, scene, now) != RefreshReason::None) {
                    requests.push_back(clockFace(now));
                    noteRequest(refresh, now);
                    noteRefreshResult(refresh, !serverFails);
                    noteServerLimits(refresh, limits, now);
                    if (!serverFails) {
                        scene.feedModified = now;
                    }
                }
            }
        }
    }
};

TEST(AutoRefresh, AStaleFeedIsFetchedAtStartUpAndAFreshOneIsNot) {
    for (const int ageMinutes : {0, 9, 11}) {
        Schedule run;
        const time_t start = onAPlainDay(14, 0, 0);
        run.scene.feedModified = start - ageMinutes * 60;
        run.over(start, start + 60);
        EXPECT_EQ(run.requests, ageMinutes > 10 ? std::vector<std::string>{"14:00:00"} : std::vector<std::string>{})
            << "feed " << ageMinutes << " min old";
    }
    Schedule noFeed;
    noFeed.over(onAPlainDay(14, 0, 0), onAPlainDay(14, 0, 10));
    EXPECT_EQ(noFeed.requests, std::vector<std::string>{"14:00:00"});
}

TEST(AutoRefresh, EveryTenMinutesWhileThePanelIsOpenOnly) {
    Schedule run;
    run.scene.feedModified = onAPlainDay(13, 58, 0);
    run.scene.panelOpen = true;
    run.over(onAPlainDay(14, 0, 0), onAPlainDay(14, 30, 0));
    EXPECT_EQ(run.requests, (std::vector<std::string>{"14:08:00", "14:18:00", "14:28:00"}));
    run.scene.panelOpen = false;
    run.over(onAPlainDay(14, 30, 0), onAPlainDay(15, 30, 0));
    EXPECT_EQ(run.requests.size(), 3u) << "nothing while the panel is shut";
}

TEST(AutoRefresh, FiveMinutesBeforeEachEveningAlertAndNeverDuringTheAttack) {
    for (const bool piston : {false, true}) {
        Schedule run;
        run.scene.optionPiston = piston;
        run.scene.feedModified = onAPlainDay(21, 59, 0);
        run.over(onAPlainDay(22, 0, 0), onAPlainDay(22, 0, 0) + 4 * 3600);
        EXPECT_EQ(run.requests, piston ? (std::vector<std::string>{"23:10:00", "23:25:00"})
                                       : (std::vector<std::string>{"23:25:00", "23:40:00"}))
            << "piston " << piston;
    }
    // With the panel open all night: every ten minutes, but not from 00:00 to 00:40.
    Schedule open;
    open.scene.panelOpen = true;
    open.scene.feedModified = onAPlainDay(23, 50, 0);
    open.over(onAPlainDay(23, 50, 0), onAPlainDay(23, 50, 0) + 3600);
    EXPECT_EQ(open.requests, (std::vector<std::string>{"00:40:00"}));
}

TEST(AutoRefresh, NeverTwiceInAMinuteAndAPressWaitsTenSeconds) {
    Schedule run;
    run.scene.panelOpen = true;
    const time_t start = onAPlainDay(23, 24, 30);
    run.scene.feedModified = start - 3600;  // stale: start-up, then the 23:25 alert's refresh
    run.over(start, start + 120);
    EXPECT_EQ(run.requests, (std::vector<std::string>{"23:24:30", "23:25:30"}));

    AutoRefresh pressed;
    EXPECT_TRUE(pressMayRefresh(pressed, start));
    noteRequest(pressed, start);
    EXPECT_FALSE(pressMayRefresh(pressed, start + 9));
    EXPECT_TRUE(pressMayRefresh(pressed, start + 10));
}

TEST(AutoRefresh, AFailingServerIsAskedLessAndLessOftenUpToAnHour) {
    Schedule run;
    run.serverFails = true;
    run.scene.panelOpen = true;
    run.over(onAPlainDay(8, 0, 0), onAPlainDay(12, 0, 0));
    EXPECT_EQ(run.requests, (std::vector<std::string>{"08:00:00", "08:20:00", "09:00:00", "10:00:00",
                                                      "11:00:00"}));
    run.serverFails = false;
    run.over(onAPlainDay(12, 0, 0), onAPlainDay(12, 25, 0));
    const std::vector<std::string> after(run.requests.begin() + 5, run.requests.end());
    EXPECT_EQ(after, (std::vector<std::string>{"12:00:00", "12:10:00", "12:20:00"}))
        << "after a success, every ten minutes again";
}

// The tests' knob divides every wait; a value it cannot use leaves the player's waits whole.
TEST(WaitDivisorKnob, DividesEveryWaitOrNone) {
    struct Case {
        const char* value;
        bool used;
        long pressSpacing, backOffStep, totalTimeoutMs;
    };
    for (const Case& c : {Case{"10", true, 1, 60, 2000}, Case{"100", true, 1, 6, 200},
                          Case{"2", true, 5, 300, 10000}, Case{"1", false, 10, 600, 20000},
                          Case{"101", false, 10, 600, 20000}, Case{"5s", false, 10, 600, 20000},
                          Case{"-5", false, 10, 600, 20000}, Case{"", false, 10, 600, 20000}}) {
        RefreshWaits waits;
        DownloadLimits limits;
        EXPECT_EQ(divideWaits(c.value, waits, limits), c.used) << c.value;
        EXPECT_EQ(waits.pressSpacing, c.pressSpacing) << c.value;
        EXPECT_EQ(waits.backOffStep, c.backOffStep) << c.value;
        EXPECT_EQ(limits.totalTimeoutMs, c.totalTimeoutMs) << c.value;
    }
    // Divided by 10, the back-off still doubles up to its cap, and a press waits one second.
    AutoRefresh refresh;
    DownloadLimits limits;
    ASSERT_TRUE(divideWaits("10", refresh.waits, limits));
    EXPECT_EQ(automaticWait(1, refresh.waits), 120);
    EXPECT_EQ(automaticWait(16, refresh.waits), 360);
    noteRequest(refresh, 1000);
    EXPECT_FALSE(pressMayRefresh(refresh, 1000));
    EXPECT_TRUE(pressMayRefresh(refresh, 1001));
}

TEST(AutoRefresh, TheOptionSwitchesItOff) {
    Schedule run;
    run.scene.enabled = false;
    run.scene.panelOpen = true;
    run.over(onAPlainDay(23, 0, 0), onAPlainDay(23, 50, 0));
    EXPECT_TRUE(run.requests.empty());
}

// After a refusal, nothing is asked before the time the server gave, by a press or by the clock:
// in seconds, as an instant, ten minutes when it gave none, a day at most.
TEST(AutoRefresh, AServersPauseHoldsEveryRequestTillTheTimeItGave) {
    const time_t now = onAPlainDay(14, 0, 0);
    struct Case {
        const char* name;
        long retryAfterSeconds;
        time_t retryAt;
        long pause;  // seconds from now
    };
    const Case cases[] = {
        {"nothing said", -1, 0, 600},
        {"seconds", 120, 0, 120},
        {"no wait at all", 0, 0, 0},
        {"an instant", -1, now + 3600, 3600},
        {"both: the later", 60, now + 300, 300},
        {"three days of seconds", 3 * 86400, 0, 86400},
        {"an instant three days away", -1, now + 3 * 86400, 86400},
        // By this clock the instant is past: the server's clock differs, and a minute is given.
        {"an instant past", -1, now - 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoRefresh refresh;
        noteRequest(refresh, now);
        ServerLimits limits;
        limits.refused = true;
        limits.retryAfterSeconds = c.retryAfterSeconds;
        limits.retryAt = c.retryAt;
        noteServerLimits(refresh, limits, now);
        EXPECT_EQ(refresh.notBefore, now + c.pause);
        const time_t end = now + std::max<long>(c.pause, 10);  // a press waits ten seconds anyway
        EXPECT_FALSE(pressMayRefresh(refresh, end - 1));
        EXPECT_TRUE(pressMayRefresh(refresh, end));
        RefreshScene scene;
        scene.panelOpen = true;
        AutoRefresh automatic = refresh;
        if (c.pause > 60) {  // within a minute of a request the clock asks nothing anyway
            EXPECT_EQ(dueAutomaticRefresh(automatic, scene, now + c.pause - 1), RefreshReason::None);
        }
        EXPECT_NE(dueAutomaticRefresh(automatic, scene, now + std::max<long>(c.pause, 60)), RefreshReason::None);
    }

    // A clock set back by days since does not wait for the pause to come round again.
    AutoRefresh refresh;
    ServerLimits limits;
    limits.refused = true;
    noteServerLimits(refresh, limits, now);
    EXPECT_FALSE(pressMayRefresh(refresh, now + 599));
    EXPECT_TRUE(pressMayRefresh(refresh, now - 2 * 86400));
}

// With fewer than five requests left in the server's window, the clock asks by itself again only
// once the window refilled; the player's presses stay free.
TEST(AutoRefresh, FewRequestsLeftHoldTheAutomaticOnesForAWindow) {
    Schedule run;
    run.scene.panelOpen = true;
    run.scene.feedModified = onAPlainDay(13, 58, 0);
    run.over(onAPlainDay(14, 0, 0), onAPlainDay(14, 10, 0));
    ASSERT_EQ(run.requests, (std::vector<std::string>{"14:08:00"}));
    run.limits.remaining = 4;
    run.over(onAPlainDay(14, 10, 0), onAPlainDay(14, 20, 0));
    EXPECT_EQ(run.requests.back(), "14:18:00");
    EXPECT_TRUE(pressMayRefresh(run.refresh, onAPlainDay(14, 19, 0)));
    run.limits.remaining = 40;
    run.over(onAPlainDay(14, 20, 0), onAPlainDay(15, 40, 0));
    EXPECT_EQ(run.requests, (std::vector<std::string>{"14:08:00", "14:18:00", "15:18:00", "15:28:00", "15:38:00"}))
        << "an hour after the answer with 4 left, then every ten minutes again";

    // The window of an application key is two hours; a later instant the server names is kept.
    for (const auto& [window, retryAt, resume] :
         {std::tuple<long, time_t, time_t>{7200, 0, onAPlainDay(18, 0, 0)},
          std::tuple<long, time_t, time_t>{3600, onAPlainDay(17, 30, 0), onAPlainDay(17, 30, 0)},
          std::tuple<long, time_t, time_t>{3600, onAPlainDay(16, 30, 0), onAPlainDay(17, 0, 0)}}) {
        AutoRefresh refresh;
        ServerLimits limits;
        limits.remaining = 0;
        limits.windowSeconds = window;
        limits.retryAt = retryAt;
        noteServerLimits(refresh, limits, onAPlainDay(16, 0, 0));
        EXPECT_EQ(refresh.automaticNotBefore, resume) << window << " " << retryAt;
        EXPECT_EQ(refresh.notBefore, 0) << "not a refusal";
    }
}

}  // namespace
