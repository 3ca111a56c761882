// A long night in one process: more than a day of Ticks with the city panel open and the feed
// refreshed from time to time. Whatever a Tick makes and does not give back shows in the resident
// memory long before a player would notice it, and a moment that the clock steps over shows in
// what it rang.
#include "app/main_loop.h"
#include "city/feed_download.h"
#include "clock/time_of_day.h"
#include "feed_server.h"
#include "test_support.h"
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed blocks aside on purpose, so the resident size says nothing there; its
// leak check at exit speaks instead.
constexpr bool kResidentSizeMeansSomething = false;
#else
constexpr bool kResidentSizeMeansSomething = true;
#endif

constexpr int kTicks = 20000;
constexpr int kStepMs = 5000;
constexpr int kTicksBetweenRefreshes = 1000;
constexpr int kWarmUpTicks = 2000;
constexpr long kAllowedGrowthKiB = 1024;

long residentKiB() {
    long sizePages = 0;
    long residentPages = 0;
    std::ifstream("/proc/self/statm") >> sizePages >> residentPages;
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

unsigned plays(const AppState& state, SoundId id) {
    return state.sounds.playCounts[static_cast<int>(id)];
}

TEST(SoakTest, MoreThanADayOfTicksRingsEveryMomentOnceAndKeepsItsMemory) {
    ScopedWorkDir workDir;
    const fs::path sampleFeed = workDir.previous / "tools/sample/city_fr.xml";
    fs::copy_file(sampleFeed, kCityFeedFile);
    std::ofstream(kApiKeyFile) << "cle-du-soak\n";
    // An hour: a sanitized build that walks whole stacks at every allocation takes about twenty
    // minutes over these Ticks, and the server must outlive the last refresh.
    FeedServer server(workDir.previous, workDir.dir / "server", sampleFeed, 3600);
    ASSERT_NE(server.port, 0) << "the feed server did not start (is python3 there?)";

    // From 22:00 on a day without a change of time, 20,000 steps of 5 s end at 01:46:40 two
    // days later: two evenings of alerts, two attacks, a daybreak and a nightfall.
    auto state = startHeadless(onAPlainDay(22, 0, 0));
    serveFeedFrom(*state, server.address());
    showPanel(*state, PanelMode::City);
    // The presses alone reach the server, so that its count is theirs (showPanel is no opening).
    ASSERT_TRUE(awaitFeedReading(*state));

    std::map<std::string, int> attackLabels;
    std::map<std::string, int> dayNightLabels;
    std::map<std::string, int> searchWords;
    int ticksWithoutTheTown = 0;
    int failedRefreshes = 0;
    int heldPresses = 0;
    long residentAfterWarmUp = 0;
    for (int tick = 1; tick <= kTicks; ++tick) {
        // As a click in the panel does, in the pass before the Tick. One lands in the second
        // attack, where the clock asks nothing and says so.
        if (tick % kTicksBetweenRefreshes == 0 && isAttackWindow(clockNow(state->clock))) {
            clickAt(*state, kRefreshAreaLeft + 100, kHalfHeight + 60);
            EXPECT_FALSE(state->city.refreshing);
            EXPECT_EQ(state->city.heldRequest.decision.verdict, RequestVerdict::Attack);
            ++heldPresses;
        } else if (tick % kTicksBetweenRefreshes == 0) {
            clickAt(*state, kRefreshAreaLeft + 100, kHalfHeight + 60);
            EXPECT_TRUE(awaitRefresh(*state)) << "refresh before Tick " << tick;
            if (state->city.lastRefresh.outcome.result != RefreshResult::Done) {
                ++failedRefreshes;
                ADD_FAILURE() << "refresh before Tick " << tick << ": "
                              << refreshEndText(state->city.lastRefresh, state->city.paths.keyShown);
            }
        }
        stepTestClock(state->clock, kStepMs);
        runTick(*state);

        ++attackLabels[state->window.words.attackLabel];
        ++dayNightLabels[state->window.words.dayNightLabel];
        if (state->window.words.searchValue == "Attaque" || state->window.words.searchValue == "en cours") {
            ++searchWords[state->window.words.searchValue];
        }
        if (state->city.town.status != TownStatus::Ready || state->city.town.citizenCount != 40) {
            ++ticksWithoutTheTown;
        }
        // Measured once the first evening is over (Tick 2,000 is 00:46:40): its first alert also
        // brings up GLib's D-Bus machinery for the notifications, a thread and its memory, once.
        if (tick == kWarmUpTicks) {
            residentAfterWarmUp = residentKiB();
        }
    }
    const long residentAtTheEnd = residentKiB();

    EXPECT_EQ(failedRefreshes, 0);
    EXPECT_EQ(heldPresses, 1);
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kTicks / kTicksBetweenRefreshes - heldPresses));
    EXPECT_EQ(ticksWithoutTheTown, 0) << "every Tick read the 40 citizens, refreshes included";

    // Each moment rings once in its second, however many Ticks see it or step over it.
    struct Rung {
        SoundId sample;
        unsigned times;
        const char* when;
    };
    const Rung rung[] = {
        {SoundId::ReturnAlert, 2, "23:30 on both evenings"},
        {SoundId::GateAlert, 2, "23:45 on both evenings"},
        {SoundId::AttackAlert, 4, "00:00 and 00:40 on both nights"},
        {SoundId::Night, 3, "07:00, 18:45 and 19:00 of the one whole day"},
        {SoundId::SearchOver, 13, "the last second of every two hours since 22:00"},
        {SoundId::Click, 19, "one per refresh that went out: the press in the second attack sent none"},
    };
    for (const Rung& r : rung) {
        SCOPED_TRACE(r.when);
        EXPECT_EQ(plays(*state, r.sample), r.times) << samplePath(r.sample);
    }

    // 00:00:00 to 00:39:55 is 480 steps, twice; the blinking word shows four Ticks of each in turn.
    EXPECT_EQ(attackLabels["Fin de l'attaque zombie :"], 960);
    EXPECT_EQ(attackLabels["Prochaine attaque zombie :"], kTicks - 960);
    EXPECT_EQ(searchWords["Attaque"], 480);
    EXPECT_EQ(searchWords["en cours"], 480);
    // Before dawn: 00:00:00 to 06:59:55, then 00:00:00 to 01:46:40. Night, up to 23:59:55: from
    // 22:00:05 on the first evening (22:00:00 is the start, not a Tick), from 19:00:00 on the second.
    EXPECT_EQ(dayNightLabels["Le jour se lève dans :"], 5040 + 1281);
    EXPECT_EQ(dayNightLabels["Il fait nuit, la horde approche..."], 2 * 3600 / 5 - 1 + 3600);
    EXPECT_EQ(dayNightLabels["La nuit tombe dans :"], 12 * 720);

    if (kResidentSizeMeansSomething) {
        EXPECT_LE(residentAtTheEnd - residentAfterWarmUp, kAllowedGrowthKiB)
            << "resident after Tick 2,000: " << residentAfterWarmUp << " KiB, after Tick "
            << kTicks << ": " << residentAtTheEnd << " KiB";
        EXPECT_GE(residentAtTheEnd - residentAfterWarmUp, -kAllowedGrowthKiB);
    }
    RecordProperty("ResidentKiBAfterTick2000", std::to_string(residentAfterWarmUp));
    RecordProperty("ResidentKiBAfterTick20000", std::to_string(residentAtTheEnd));
    shutDown(*state);
}

}  // namespace
