#include "test_support.h"

#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <vector>

// Found by argument-dependent lookup, which looks where PanelMode is declared: outside the unnamed
// namespace.
static void PrintTo(PanelMode mode, std::ostream* out) {
    *out << panelName(mode);
}

namespace {

class MainLoop : public ::testing::TestWithParam<PanelMode> {
protected:
    void SetUp() override {
        state = startHeadless(onAPlainDay(10, 20, 30));
        if (GetParam() != PanelMode::Collapsed) {
            showPanel(*state, GetParam());
        }
    }
    void TearDown() override { shutDown(*state); }

    int64_t msNow() const { return clockNowMs(state->clock); }

    // Runs passes for the given milliseconds of the test clock; returns the instants of the frames
    // presented, in milliseconds from the start.
    std::vector<int64_t> runFor(int64_t ms) {
        std::vector<int64_t> presented;
        const int64_t start = msNow();
        while (msNow() - start < ms && state->running) {
            const unsigned before = state->frame.presents;
            const int64_t at = msNow() - start;
            runPass(*state);
            if (state->frame.presents != before) {
                presented.push_back(at);
            }
        }
        return presented;
    }

    std::unique_ptr<AppState> state;
};

TEST_P(MainLoop, IdleItPresentsOneFrameAtEachSecondAndSleepsBetween) {
    // The first frame at once, whole; the feed file is read after it, and its words drawn.
    runPass(*state);
    ASSERT_EQ(state->frame.presents, 1u);
    ASSERT_TRUE(awaitFeedReading(*state));
    // The audio device, opened to load the samples, rests within half a second; from the next
    // second on, nothing but the clock's own second can change the window.
    while (state->sounds.open || clockNowMs(state->clock) % 1000 != 0) {
        runPass(*state);
    }
    const unsigned wakeUpsBefore = state->wakeUps;
    const std::vector<int64_t> presented = runFor(20000);
    ASSERT_EQ(presented.size(), 20u);
    for (std::size_t i = 0; i < presented.size(); ++i) {
        EXPECT_EQ(presented[i], 1000 * static_cast<int64_t>(i)) << "frame " << i;
    }
    EXPECT_EQ(state->wakeUps - wakeUpsBefore, 20u) << "one wait a second, each to the next second";
    EXPECT_EQ(state->window.words.searchValue, "01:59:40");
}

TEST_P(MainLoop, ATickThatChangesNothingPresentsNothing) {
    runPass(*state);
    ASSERT_TRUE(awaitFeedReading(*state));
    const unsigned presents = state->frame.presents;
    // Pointer motion wakes the loop within the same second: the frame would be the last one again.
    for (int i = 0; i < 5; ++i) {
        state->event = SDL_Event{};
        state->event.type = SDL_MOUSEMOTION;
        dispatchEvent(*state);
        runTick(*state);
    }
    EXPECT_EQ(state->frame.presents, presents);
    // An exposed window is given its frame again, whole.
    state->event = SDL_Event{};
    state->event.type = SDL_VIDEOEXPOSE;
    dispatchEvent(*state);
    const unsigned areas = state->frame.areasPainted;
    runTick(*state);
    EXPECT_EQ(state->frame.presents, presents + 1);
    EXPECT_EQ(state->frame.areasPainted, areas) << "painted whole, not by areas";
}

INSTANTIATE_TEST_SUITE_P(, MainLoop, ::testing::Values(PanelMode::Collapsed, PanelMode::City),
                         [](const auto& info) { return std::string(panelName(info.param)); });

class LoopTiming : public ::testing::Test {
protected:
    void TearDown() override { shutDown(*state); }
    // Started, the audio device that loaded the samples let rest at once, as two quiet steps do.
    // The feed file read once on the worker, so that its wake-up does not end a wait under test.
    void start(time_t at) {
        state = startHeadless(at);
        ASSERT_TRUE(awaitFeedReading(*state));
        restWhenQuiet(state->sounds);
        restWhenQuiet(state->sounds);
        ASSERT_FALSE(state->sounds.open);
    }
    std::unique_ptr<AppState> state;
};

TEST_F(LoopTiming, TheDigitsTurnAtTheWallClocksSecond) {
    start(onAPlainDay(10, 20, 30));
    stepTestClock(state->clock, 600);  // the clock starts 600 ms into its second
    runPass(*state);
    EXPECT_EQ(state->window.words.searchValue, "02:00:00");
    EXPECT_EQ(clockNowMs(state->clock) % 1000, 0) << "the wait ends on the second";
    runPass(*state);
    EXPECT_EQ(state->window.words.searchValue, "01:59:59");
    EXPECT_EQ(state->window.captionShown, "GW - 01:59:59");
}

TEST_F(LoopTiming, TheWaitEndsAtTheNextSecondOrBlinkStep) {
    struct Case {
        const char* what;
        time_t at;
        int64_t intoSecond;
        bool editing;
        int64_t expected;
    };
    const Case cases[] = {
        {"on the second", onAPlainDay(14, 0, 0), 0, false, 1000},
        {"a millisecond before the next", onAPlainDay(14, 0, 0), 999, false, 1},
        {"mid-second", onAPlainDay(14, 0, 0), 400, false, 600},
        {"typing: the caret's step", onAPlainDay(14, 0, 0), 400, true, 100},
        {"typing, on a step", onAPlainDay(14, 0, 0), 500, true, 250},
        {"the attack's word", onAPlainDay(0, 10, 0), 100, false, 150},
        {"after the attack", onAPlainDay(0, 40, 0), 100, false, 900},
    };
    for (const Case& c : cases) {
        start(c.at);
        state->input.editMode = c.editing;
        state->now = c.at;
        EXPECT_EQ(msUntilNextChange(*state, int64_t{c.at} * 1000 + c.intoSecond), c.expected) << c.what;
        shutDown(*state);
    }
    state = startHeadless(onAPlainDay(14, 0, 0));
}

TEST_F(LoopTiming, TypingBlinksTheCaretAtEachQuarterSecond) {
    start(onAPlainDay(14, 0, 0));
    runPass(*state);
    clickAt(*state, 350, 150);
    std::vector<std::string> carets;
    for (int i = 0; i < 8; ++i) {
        runPass(*state);
        carets.push_back(state->input.caretText);
    }
    // The pass of the press shows the box white at once; then the caret turns at every step.
    const std::vector<std::string> expected = {" ", "|", " ", "|", " ", "|", " ", "|"};
    EXPECT_EQ(carets, expected);
    EXPECT_EQ(clockNowMs(state->clock) % 1000, 0);
}

TEST_F(LoopTiming, AHeldUpLoopCatchesUpInOneFrameAndRingsWhatCameMeanwhile) {
    start(onAPlainDay(18, 44, 58));
    runPass(*state);
    stepTestClock(state->clock, 4300);  // a machine that stalled past 18:45:00
    const unsigned presents = state->frame.presents;
    runPass(*state);
    EXPECT_EQ(state->frame.presents, presents + 1);
    EXPECT_EQ(state->sounds.playCounts[static_cast<int>(SoundId::Night)], 1u);
    for (int i = 0; i < 8; ++i) {
        runPass(*state);
    }
    EXPECT_EQ(state->sounds.playCounts[static_cast<int>(SoundId::Night)], 1u) << "rung once";
}

TEST_F(LoopTiming, ClosingTheWindowEndsTheLoopAfterItsPass) {
    state = startHeadless(onAPlainDay(10, 20, 30));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    runPass(*state);
    EXPECT_FALSE(state->running);
    EXPECT_EQ(state->frame.presents, 1u) << "the pass still shows its frame";
}

TEST_F(LoopTiming, EveryPendingEventIsHandledInOnePass) {
    state = startHeadless(onAPlainDay(10, 20, 30));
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
