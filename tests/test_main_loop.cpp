#include "test_support.h"

#include "app/main_loop.h"

#include <gtest/gtest.h>

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override { state = startHeadless(onAPlainDay(10, 20, 30)); }
    void TearDown() override { shutDown(*state); }

    // Runs passes until a Tick has run at the given tick count or later; returns the Ticks run.
    int runUntil(Uint32 ticks) {
        int count = 0;
        while (state->lastTickMs < ticks) {
            const Uint32 before = state->lastTickMs;
            const Uint32 clockBefore = clockTicks(state->clock);
            runPass(*state);
            const Uint32 slept = clockTicks(state->clock) - clockBefore;
            if (state->lastTickMs != before) {
                ++count;
                EXPECT_EQ(slept, 0u);
            } else {
                EXPECT_GE(slept, 1u);
                EXPECT_LE(slept, 250u);
            }
        }
        return count;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(MainLoop, RunsOneTickEvery250MillisecondsAndSleepsBetween) {
    EXPECT_EQ(runUntil(5000), 20);
    EXPECT_EQ(state->lastTickMs, 5000u);
}

TEST_F(MainLoop, HeldUpLoopRunsOneTickNotACatchUpBurst) {
    EXPECT_EQ(runUntil(1000), 4);
    stepTestClock(state->clock, 1700);  // a slow download, say
    runPass(*state);
    EXPECT_EQ(state->lastTickMs, 2700u);
    EXPECT_EQ(runUntil(3700), 4);
}

TEST_F(MainLoop, FirstTickRunsInTheFirstPassWhenStartUpWasSlow) {
    stepTestClock(state->clock, 300);
    runPass(*state);
    EXPECT_EQ(state->lastTickMs, 300u);
}

TEST_F(MainLoop, ClosingTheWindowEndsTheLoopAfterTheDueTick) {
    stepTestClock(state->clock, 260);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    runPass(*state);
    EXPECT_FALSE(state->running);
    EXPECT_EQ(state->lastTickMs, 260u);
}

TEST_F(MainLoop, EveryPendingEventIsHandledInOnePass) {
    // A burst of pointer motion does not hold back the quit behind it.
    for (int i = 0; i < 50; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<Uint16>(i);
        ASSERT_EQ(SDL_PushEvent(&motion), 0);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    runPass(*state);
    EXPECT_FALSE(state->running);
}

}  // namespace
