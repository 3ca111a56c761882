// When the server may be asked for the town, as a decision over numbers, and the count of the last
// hour's requests kept across restarts.
#include "app/test_knobs.h"
#include "city/refresh_outcome.h"
#include "city/request_limits.h"
#include "city/request_log.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every reason a request is held, with when it may go and what the panel says of it. The words are
// a piece of "[Pas encore : …]" (its typography held with every other sentence in test_words.cpp).
TEST(RequestLimits, EveryHeldRequestSaysWhyAndWhen) {
    const time_t now = onAPlainDay(23, 40, 14);
    auto fullHour = [&] {
        RequestLimits limits;
        for (int i = 0; i < kRequestsPerWindow; ++i) {
            limits.log.push_back(onAPlainDay(22, 41, 0) + i * 55);  // the oldest at 22:41:00
        }
        limits.lastRequest = limits.log.back();
        return limits;
    };
    struct Case {
        const char* name;
        RequestLimits limits;
        time_t at;
        RequestVerdict verdict;
        time_t possibleAt;
        std::string words;
    };
    RequestLimits justAsked;
    justAsked.lastRequest = now - 4;
    RequestLimits paused;
    paused.lastRequest = now - 300;
    paused.notBefore = onAPlainDay(23, 40, 30);
    RequestLimits pausedLonger = paused;
    pausedLonger.notBefore = onAPlainDay(1, 0, 0) + 86400;
    RequestLimits fresh;
    RequestLimits hourAgo;
    hourAgo.log = {now - 3600, now - 3599};
    hourAgo.lastRequest = now - 3599;
    RequestLimits fiftyNine = fullHour();
    fiftyNine.log.erase(fiftyNine.log.begin());
    const Case cases[] = {
        {"nothing asked yet", fresh, now, RequestVerdict::Send, now, ""},
        {"ten seconds after the last", justAsked, now + 6, RequestVerdict::Send, now + 6, ""},
        {"four seconds after the last", justAsked, now, RequestVerdict::JustAsked, now + 6,
         "actualisée il y a 4\u00a0s, réessayez dans 6\u00a0s"},
        {"the server's pause", paused, now, RequestVerdict::ServerPause, paused.notBefore,
         "le serveur a demandé d'attendre\u00a0; prochaine demande à 23:41"},
        {"the pause over", paused, paused.notBefore, RequestVerdict::Send, paused.notBefore, ""},
        {"sixty in the hour", fullHour(), now, RequestVerdict::WindowFull, onAPlainDay(23, 41, 0),
         "60\u00a0demandes dans l'heure\u00a0; prochaine demande à 23:41"},
        {"the oldest of the sixty gone", fullHour(), onAPlainDay(23, 41, 0), RequestVerdict::Send,
         onAPlainDay(23, 41, 0), ""},
        {"fifty-nine", fiftyNine, now, RequestVerdict::Send, now, ""},
        {"an hour old counts no more", hourAgo, now, RequestVerdict::Send, now, ""},
        {"the attack", fresh, onAPlainDay(0, 12, 0) + 86400, RequestVerdict::Attack,
         onAPlainDay(0, 40, 0) + 86400, "la horde attaque\u00a0; prochaine demande à 00:40"},
        {"the attack's last second", fresh, onAPlainDay(0, 39, 59) + 86400, RequestVerdict::Attack,
         onAPlainDay(0, 40, 0) + 86400, "la horde attaque\u00a0; prochaine demande à 00:40"},
        {"the attack over", fresh, onAPlainDay(0, 40, 0) + 86400, RequestVerdict::Send,
         onAPlainDay(0, 40, 0) + 86400, ""},
        // Of two holds, the longer is the one told: a pause that outlasts the attack.
        {"a pause past the attack", pausedLonger, onAPlainDay(0, 12, 0) + 86400, RequestVerdict::ServerPause,
         pausedLonger.notBefore, "le serveur a demandé d'attendre\u00a0; prochaine demande à 01:00"},
        // A clock set back: the last request lies ahead and holds nothing.
        {"a clock set back", justAsked, now - 600, RequestVerdict::Send, now - 600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestDecision decision = decideRequest(c.limits, c.at);
        EXPECT_EQ(decision.verdict, c.verdict);
        EXPECT_EQ(decision.possibleAt, c.possibleAt);
        const std::string words = heldRequestText(decision, c.at);
        EXPECT_EQ(words, c.words);
    }
}

// After a refusal, nothing is asked before the time the server gave: in seconds, as an instant, ten
// minutes when it gave none, a day at most. With none left in its window, not before it refills.
TEST(RequestLimits, AServersPauseHoldsEveryRequestTillTheTimeItGave) {
    const time_t now = onAPlainDay(14, 0, 0);
    struct Case {
        const char* name;
        bool refused;
        long retryAfterSeconds;
        time_t retryAt;
        long remaining;
        long pause;  // seconds from now
    };
    const Case cases[] = {
        {"nothing said", true, -1, 0, -1, 600},
        {"seconds", true, 120, 0, -1, 120},
        {"no wait at all", true, 0, 0, -1, 0},
        {"an instant", true, -1, now + 3600, -1, 3600},
        {"both: the later", true, 60, now + 300, -1, 300},
        {"three days of seconds", true, 3 * 86400, 0, -1, 86400},
        {"an instant three days away", true, -1, now + 3 * 86400, -1, 86400},
        // By this clock the instant is past: the server's clock differs, and a minute is given.
        {"an instant past", true, -1, now - 100, -1, 60},
        {"none left: the window", false, -1, 0, 0, 3600},
        {"none left till an instant", false, -1, now + 5400, 0, 5400},
        {"some left", false, -1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestLimits limits;
        noteRequest(limits, now);
        ServerLimits server;
        server.refused = c.refused;
        server.retryAfterSeconds = c.retryAfterSeconds;
        server.retryAt = c.retryAt;
        server.remaining = c.remaining;
        noteServerLimits(limits, server, now);
        const time_t end = now + std::max<long>(c.pause, limits.waits.pressSpacing);
        EXPECT_NE(decideRequest(limits, end - 1).verdict, RequestVerdict::Send);
        EXPECT_EQ(decideRequest(limits, end).verdict, RequestVerdict::Send);
    }
    // A clock set back by days since does not wait for the pause to come round again.
    RequestLimits limits;
    ServerLimits server;
    server.refused = true;
    noteServerLimits(limits, server, now);
    EXPECT_EQ(decideRequest(limits, now + 599).verdict, RequestVerdict::ServerPause);
    EXPECT_EQ(decideRequest(limits, now - 2 * 86400).verdict, RequestVerdict::Send);
}

// Sixty requests in an hour, then the clock closed and started again: the file it left keeps the
// sixty-first waiting for the oldest to leave the hour. The file is read as a player's folder may
// hold it: lines that are not instants, another system's line ends, instants further than an hour
// back or from a clock set back.
TEST(RequestLimits, SixtyInAnHourAcrossARestart) {
    ScopedWorkDir workDir;
    const std::string path = "data/demandes.txt";
    const time_t first = onAPlainDay(21, 0, 0);
    RequestLimits before;
    for (int i = 0; i < kRequestsPerWindow; ++i) {
        const time_t at = first + i * 50;
        ASSERT_EQ(decideRequest(before, at).verdict, RequestVerdict::Send) << i;
        noteRequest(before, at);
        ASSERT_TRUE(writeRequestLog(path, before.log));
    }
    const time_t restart = first + 3000;

    RequestLimits after;
    adoptRequestLog(after, readRequestLog(path), restart);
    RequestDecision decision = decideRequest(after, restart);
    EXPECT_EQ(decision.verdict, RequestVerdict::WindowFull);
    EXPECT_EQ(decision.possibleAt, first + 3600);
    EXPECT_EQ(decideRequest(after, first + 3600).verdict, RequestVerdict::Send);
    noteRequest(after, first + 3600);
    EXPECT_EQ(decideRequest(after, first + 3650).verdict, RequestVerdict::Send)
        << "the second of the sixty has left too";
    EXPECT_EQ(after.log.size(), static_cast<std::size_t>(kRequestsPerWindow));

    // Restarted within ten seconds of the last request: the spacing holds too.
    RequestLimits soon;
    adoptRequestLog(soon, {restart - 3}, restart);
    EXPECT_EQ(decideRequest(soon, restart).verdict, RequestVerdict::JustAsked);

    std::string text = "# pas un nombre\r\n\r\n" + std::to_string(restart - 7200) + "\n" +
                       std::to_string(restart + 3 * 86400) + "\n-5\n12ab\n";
    for (int i = 0; i < kRequestsPerWindow - 1; ++i) {
        text += std::to_string(restart - 1000 + i) + "\r\n";
    }
    text += std::to_string(restart + 300);  // a clock set back five minutes: counts as now
    std::ofstream(path, std::ios::binary) << text;
    RequestLimits tolerant;
    adoptRequestLog(tolerant, readRequestLog(path), restart);
    EXPECT_EQ(tolerant.log.size(), static_cast<std::size_t>(kRequestsPerWindow));
    decision = decideRequest(tolerant, restart + 60);
    EXPECT_EQ(decision.verdict, RequestVerdict::WindowFull);
    EXPECT_EQ(decision.possibleAt, restart - 1000 + 3600);

    // No file, a folder in its place, a file too large: nothing counted, the clock asks.
    for (const auto& make : std::vector<void (*)(const std::string&)>{
             [](const std::string& p) { std::filesystem::remove(p); },
             [](const std::string& p) { std::filesystem::create_directory(p); },
             [](const std::string& p) { std::ofstream(p) << std::string(1 << 20, '1'); }}) {
        std::filesystem::remove_all(path);
        make(path);
        RequestLimits none;
        adoptRequestLog(none, readRequestLog(path), restart);
        EXPECT_EQ(decideRequest(none, restart).verdict, RequestVerdict::Send);
    }
}

TEST(RequestLimits, APanelOpenedOverATownOlderThanTenMinutesFetchesIt) {
    const time_t now = onAPlainDay(22, 0, 0);
    EXPECT_TRUE(townIsStale(0, now)) << "no town on disk";
    EXPECT_FALSE(townIsStale(now - 600, now));
    EXPECT_TRUE(townIsStale(now - 601, now));
    EXPECT_FALSE(townIsStale(now, now));
    EXPECT_TRUE(townIsStale(now + 60, now)) << "stamped ahead of the clock: its age unknown";
}

// The tests' knob divides every wait; a value it cannot use leaves the player's waits whole.
TEST(WaitDivisorKnob, DividesEveryWaitOrNone) {
    struct Case {
        const char* value;
        bool used;
        long pressSpacing, totalTimeoutMs;
    };
    for (const Case& c : {Case{"10", true, 1, 2000}, Case{"100", true, 1, 200}, Case{"2", true, 5, 10000},
                          Case{"1", false, 10, 20000}, Case{"101", false, 10, 20000}, Case{"5s", false, 10, 20000},
                          Case{"-5", false, 10, 20000}, Case{"", false, 10, 20000}}) {
        RefreshWaits waits;
        DownloadLimits limits;
        EXPECT_EQ(divideWaits(c.value, waits, limits), c.used) << c.value;
        EXPECT_EQ(waits.pressSpacing, c.pressSpacing) << c.value;
        EXPECT_EQ(limits.totalTimeoutMs, c.totalTimeoutMs) << c.value;
    }
}

}  // namespace
