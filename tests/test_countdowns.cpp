#include "clock/countdowns.h"
#include "ui/clock_words.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Ring {
    SoundId sample;
    time_t at;
    bool operator==(const Ring& other) const { return sample == other.sample && at == other.at; }
};

std::ostream& operator<<(std::ostream& out, const Ring& ring) {
    const std::tm local = localTime(ring.at);
    return out << "sample " << static_cast<int>(ring.sample) << " at " << local.tm_hour << ":"
               << local.tm_min << ":" << local.tm_sec;
}

// The clock's record and what it is given, as the program holds them; the samples it hands back are
// counted instead of played.
struct ClockRig {
    WallClock clock;
    time_t now = 0;
    ClockState clockState;
    struct {
        bool optionFouineur = false;
        bool optionPiston = false;
    } input;
    struct {
        std::array<unsigned, kSoundCount> playCounts{};
    } sounds;
    std::vector<AlertMoment> moments;  // every moment rung, in order
    ClockWords words;  // as the window words the last Tick
    int blinkStep = 0;
};

// The clock alone, as start-up would leave it: no window, fonts, audio or files needed, so hours of
// Ticks run in a moment.
class ClockTest : public testing::Test {
protected:
    ClockRig state;

    void SetUp() override { useParisTime(); }

    // As start-up leaves it: the target armed from this instant, nothing before it to ring.
    void startAt(time_t at, int milliseconds = 0) {
        setTestClock(state.clock, at);
        stepTestClock(state.clock, milliseconds);
        state.now = clockNow(state.clock);
        state.clockState.lastSoundCheck = state.now;
        rearmSearchTarget(state.clockState, state.now, state.input.optionFouineur);
    }

    // The clock's share of one Tick, steps blink steps after the last one.
    void tick(int64_t steps = 1) {
        state.now = clockNow(state.clock);
        for (const DueAlert& alert : updateClock(state.clockState, state.now, state.input.optionFouineur,
                                                 state.input.optionPiston)) {
            ++state.sounds.playCounts[static_cast<int>(alert.sample)];
            state.moments.push_back(alert.moment);
        }
        state.words = clockWords(state.clockState, state.blinkStep, steps, false, "");
    }
    void tickAfter(int64_t milliseconds) {
        stepTestClock(state.clock, milliseconds);
        tick();
    }
    // Time passes without a Tick: the loop held up, the machine asleep.
    void holdUntil(time_t instant, int milliseconds = 0) {
        stepTestClock(state.clock, (instant - clockNow(state.clock)) * 1000 + milliseconds -
                                       state.clock.testMs % 1000);
    }

    unsigned plays(SoundId id) const { return state.sounds.playCounts[static_cast<int>(id)]; }

    // Four Ticks a second from now to the end of `last`; every start of a sample, with its Tick.
    std::vector<Ring> ringsUntil(time_t last) {
        std::vector<Ring> rings;
        while (clockNow(state.clock) <= last) {
            const auto before = state.sounds.playCounts;
            tick();
            for (int i = 0; i < kSoundCount; ++i) {
                for (unsigned n = before[i]; n < state.sounds.playCounts[i]; ++n) {
                    rings.push_back(Ring{static_cast<SoundId>(i), state.now});
                }
            }
            stepTestClock(state.clock, 250);
        }
        return rings;
    }

    std::string caption() const { return state.words.caption; }
};

}  // namespace

TEST_F(ClockTest, DayNightRowTurnsAtDaybreakAndNightfall) {
    struct Case {
        int h, m, s;
        const char* label;
        const char* value;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, "Le jour se lève dans :", "06:59:59"},
        {6, 59, 59, "Le jour se lève dans :", "00:00:00"},
        {7, 0, 0, "La nuit tombe dans :", "11:59:59"},
        {18, 45, 0, "La nuit tombe dans :", "00:14:59"},
        {18, 59, 59, "La nuit tombe dans :", "00:00:00"},
        {19, 0, 0, "Il fait nuit, la horde approche...", "--:--:--"},
        {23, 59, 59, "Il fait nuit, la horde approche...", "--:--:--"},
    };
    for (const Case& c : cases) {
        startAt(onAPlainDay(c.h, c.m, c.s));
        tick();
        EXPECT_EQ(state.words.dayNightLabel, c.label) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(state.words.dayNightValue, c.value) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST_F(ClockTest, AttackRowCountsToTheAttackThenToItsEnd) {
    struct Case {
        int h, m, s;
        const char* label;
        const char* value;
        bool attackUnderWay;
    };
    const std::vector<Case> cases = {
        {12, 0, 0, "Prochaine attaque zombie :", "11:59:59", false},
        {23, 59, 59, "Prochaine attaque zombie :", "00:00:00", false},
        {0, 0, 0, "Fin de l'attaque zombie :", "00:39:59", true},
        {0, 39, 59, "Fin de l'attaque zombie :", "00:00:00", true},
        {0, 40, 0, "Prochaine attaque zombie :", "23:19:59", false},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s);
        startAt(onAPlainDay(c.h, c.m, c.s));
        tick();
        EXPECT_EQ(state.words.attackLabel, c.label) << at;
        EXPECT_EQ(state.words.attackValue, c.value) << at;
        if (c.attackUnderWay) {
            EXPECT_EQ(state.words.searchValue, "Attaque") << at;
            EXPECT_EQ(caption(), "GW - " + state.words.attackValue) << at;
        } else {
            EXPECT_EQ(state.words.searchValue, "02:00:00") << at;
            EXPECT_EQ(caption(), "GW - 02:00:00") << at;
        }
    }
}

TEST_F(ClockTest, BlinkingWordChangesEveryFourTicksAndResumesTheNextNight) {
    startAt(onAPlainDay(0, 0, 0));
    std::string seen;
    for (int i = 0; i < 12; ++i) {
        tick();
        seen += state.words.searchValue == "Attaque" ? 'A' : state.words.searchValue == "en cours" ? 'e' : '?';
        stepTestClock(state.clock, 250);
    }
    EXPECT_EQ(seen, "AAAAeeeeAAAA");

    holdUntil(onAPlainDay(0, 39, 59), 500);
    tickAfter(0);  // counter 4 -> 5
    tickAfter(250);
    EXPECT_EQ(state.words.searchValue, "en cours");
    tickAfter(250);  // 00:40:00: the countdown again; the counter stays where it was
    EXPECT_EQ(state.words.searchValue, formatTimeOfDay(state.clockState.searchCountdown));
    EXPECT_EQ(state.blinkStep, 6);
    holdUntil(onAPlainDay(0, 0, 0) + 86400);
    tick();
    EXPECT_EQ(state.words.searchValue, "en cours");
    EXPECT_EQ(state.blinkStep, 7);
}

// The loop may run many Ticks in one blink step (events) or none for several (held up): the word
// shown is the one of the last step that passed, the turn kept across them.
TEST_F(ClockTest, TheAttacksWordFollowsTheBlinkStepsNotTheTicks) {
    struct Step {
        int64_t steps;
        const char* word;
        int blinkStep;  // the place in the turn after it
    };
    const std::vector<Step> steps = {
        {1, "Attaque", 1},  {0, "Attaque", 1}, {0, "Attaque", 1}, {3, "Attaque", 4}, {1, "en cours", 5},
        {9, "en cours", 6}, {2, "en cours", 0}, {0, "en cours", 0}, {1, "Attaque", 1}, {16, "Attaque", 1},
    };
    startAt(onAPlainDay(0, 5, 0));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        tick(steps[i].steps);
        EXPECT_EQ(state.words.searchValue, steps[i].word) << "Tick " << i;
        EXPECT_EQ(state.blinkStep, steps[i].blinkStep) << "Tick " << i;
    }
}

// An entry being typed takes the search value's place and the caption's, except during the attack,
// whose end the caption keeps while the word still blinks beneath the entry.
TEST_F(ClockTest, AnEntryBeingTypedShowsInTheValueAndTheCaptionOutsideTheAttack) {
    for (const bool attack : {false, true}) {
        state = ClockRig{};
        startAt(attack ? onAPlainDay(0, 10, 0) : onAPlainDay(12, 0, 0));
        tick();
        const int stepBefore = state.blinkStep;
        const ClockWords words = clockWords(state.clockState, state.blinkStep, 1, true, "01:3");
        EXPECT_EQ(words.searchValue, "01:3") << attack;
        EXPECT_EQ(words.caption, attack ? "GW - 00:29:59" : "GW - 01:3") << attack;
        EXPECT_EQ(state.blinkStep, attack ? stepBefore + 1 : stepBefore) << attack;
    }
}

TEST_F(ClockTest, FixedMomentsRingOncePerOccurrence) {
    struct Case {
        const char* what;
        int fromH, fromM, fromS;
        int toH, toM, toS;  // the next day when earlier than the start
        bool piston;
        std::vector<std::pair<SoundId, std::tuple<int, int, int>>> expected;
        std::vector<AlertMoment> moments;  // what each ring stands for, told to the caller
    };
    using M = AlertMoment;
    const std::vector<Case> cases = {
        {"evening, gate at 23:45", 23, 14, 58, 23, 45, 2, false,
         {{SoundId::ReturnAlert, {23, 30, 0}}, {SoundId::GateAlert, {23, 45, 0}}},
         {M::ReturnHome, M::GateClosing}},
        {"evening, piston-lock built", 23, 14, 58, 23, 45, 2, true,
         {{SoundId::ReturnAlert, {23, 15, 0}}, {SoundId::GateAlert, {23, 30, 0}}},
         {M::ReturnHome, M::GateClosing}},
        {"attack", 23, 59, 58, 0, 40, 2, false,
         {{SoundId::AttackAlert, {0, 0, 0}}, {SoundId::AttackAlert, {0, 40, 0}}},
         {M::AttackStart, M::AttackEnd}},
        {"nightfall", 18, 44, 58, 19, 0, 2, false,
         {{SoundId::Night, {18, 45, 0}}, {SoundId::Night, {19, 0, 0}}}, {M::NightSoon, M::Nightfall}},
        {"daybreak", 6, 59, 58, 7, 0, 2, false, {{SoundId::Night, {7, 0, 0}}}, {M::Daybreak}},
    };
    for (const Case& c : cases) {
        const time_t from = onAPlainDay(c.fromH, c.fromM, c.fromS);
        time_t to = onAPlainDay(c.toH, c.toM, c.toS);
        const bool nextDay = to < from;
        if (nextDay) {
            to += 86400;
        }
        std::vector<Ring> expected;
        for (const auto& [sample, hms] : c.expected) {
            const auto [h, m, s] = hms;
            const time_t at = onAPlainDay(h, m, s);
            expected.push_back(Ring{sample, at < from ? at + 86400 : at});
        }
        state = ClockRig{};
        state.input.optionPiston = c.piston;
        startAt(from);
        EXPECT_EQ(ringsUntil(to), expected) << c.what;
        EXPECT_EQ(state.moments, c.moments) << c.what;
    }
}

TEST_F(ClockTest, MomentBetweenTwoTicksRingsAtTheLaterOne) {
    startAt(onAPlainDay(23, 29, 59), 900);
    tick();
    EXPECT_EQ(plays(SoundId::ReturnAlert), 0u);
    tickAfter(1300);  // 23:30:01.2: no Tick fell in 23:30:00
    EXPECT_EQ(plays(SoundId::ReturnAlert), 1u);
    tickAfter(250);
    EXPECT_EQ(plays(SoundId::ReturnAlert), 1u);
}

// A moment the clock did not see come (the machine asleep, the loop held up) rings late while it
// can still be acted on, once; each row's window to the second, where the next moment takes over.
TEST_F(ClockTest, ALateMomentRingsOnceWhileItIsStillUseful) {
    using M = AlertMoment;
    struct Case {
        const char* what;
        bool piston;
        int h, m;     // the moment missed
        int lateBy;   // seconds past it at the first Tick after it
        std::vector<AlertMoment> rung;
    };
    const std::vector<Case> cases = {
        {"asleep from 10 s before the call home to 80 s after", false, 23, 30, 80, {M::ReturnHome}},
        {"call home, the gate about to close", false, 23, 30, 899, {M::ReturnHome}},
        {"call home, the gate closing", false, 23, 30, 900, {M::GateClosing}},
        {"call home with the piston-lock", true, 23, 15, 899, {M::ReturnHome}},
        {"call home with the piston-lock, the gate closing", true, 23, 15, 900, {M::GateClosing}},
        {"gate, the attack about to come", false, 23, 45, 899, {M::GateClosing}},
        {"gate, the attack coming", false, 23, 45, 900, {M::AttackStart}},
        {"gate with the piston-lock", true, 23, 30, 1799, {M::GateClosing}},
        {"gate with the piston-lock, the attack coming", true, 23, 30, 1800, {M::AttackStart}},
        {"attack, about to end", false, 0, 0, 2399, {M::AttackStart}},
        {"attack, ending", false, 0, 0, 2400, {M::AttackEnd}},
        {"attack's end", false, 0, 40, 899, {M::AttackEnd}},
        {"attack's end, a quarter of an hour later", false, 0, 40, 900, {}},
        {"night soon", false, 18, 45, 899, {M::NightSoon}},
        {"night soon, night come", false, 18, 45, 900, {M::Nightfall}},
        {"nightfall", false, 19, 0, 899, {M::Nightfall}},
        {"nightfall, a quarter of an hour later", false, 19, 0, 900, {}},
        {"daybreak", false, 7, 0, 899, {M::Daybreak}},
        {"daybreak, a quarter of an hour later", false, 7, 0, 900, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = ClockRig{};
        state.input.optionPiston = c.piston;
        startAt(onAPlainDay(c.h, c.m, 0) - 10);
        tick();
        holdUntil(onAPlainDay(c.h, c.m, 0) + c.lateBy, 400);
        tick();
        EXPECT_EQ(state.moments, c.rung);
        // Once: the Ticks after it, and a clock set back before the moment and running over it
        // again, ring that date's moment no more.
        ringsUntil(onAPlainDay(c.h, c.m, 0) + c.lateBy + 2);
        setTestClock(state.clock, onAPlainDay(c.h, c.m, 0) - 2);
        tick();
        ringsUntil(onAPlainDay(c.h, c.m, 0) + 2);
        if (!c.rung.empty()) {
            EXPECT_EQ(std::count(state.moments.begin(), state.moments.end(), c.rung.front()), 1);
        }
    }
}

// On the nights the clocks change, the moments after the change ring at their clock time too, on
// time and late within their window.
TEST_F(ClockTest, MomentsRingAtTheirClockTimeOnTheNightsTheClocksChange) {
    for (const int day : {29, 25}) {
        const int month = day == 29 ? 3 : 10;
        SCOPED_TRACE(month);
        for (const int lateBy : {0, 600}) {
            state = ClockRig{};
            const time_t daybreak = localInstant(2026, month, day, 7, 0, 0);
            startAt(localInstant(2026, month, day, 1, 30, 0));
            tick();
            holdUntil(daybreak + lateBy - 1);
            ringsUntil(daybreak + lateBy + 1);
            EXPECT_EQ(state.moments, std::vector<AlertMoment>{AlertMoment::Daybreak}) << lateBy;
        }
    }
}

// The clock set back a day rings that other date's moment as it passes it (a date of its own), and
// put forward again does not ring the first date's a second time, even within its window.
TEST_F(ClockTest, BackADayAndForwardAgainRingsEachDatesMomentOnce) {
    const time_t moment = onAPlainDay(23, 30, 0);
    startAt(moment - 2);
    ringsUntil(moment + 5);
    ASSERT_EQ(plays(SoundId::ReturnAlert), 1u);
    setTestClock(state.clock, moment - 86400 - 2);
    tick();
    ringsUntil(moment - 86400 + 5);
    EXPECT_EQ(plays(SoundId::ReturnAlert), 2u);
    setTestClock(state.clock, moment + 60);
    tick();
    ringsUntil(moment + 65);
    EXPECT_EQ(plays(SoundId::ReturnAlert), 2u);
    // Swung across the days again and again: each date's moment stays rung.
    for (int pass = 0; pass < 3; ++pass) {
        for (const time_t day : {moment - 86400, moment}) {
            setTestClock(state.clock, day - 3);
            tick();
            ringsUntil(day + 3);
        }
    }
    EXPECT_EQ(plays(SoundId::ReturnAlert), 2u);
    // The next day's, by a whole day's sleep, late but in its window: rings.
    holdUntil(moment + 86400 + 100);
    tick();
    EXPECT_EQ(plays(SoundId::ReturnAlert), 3u);
}

TEST_F(ClockTest, NothingBeforeTheStartRings) {
    struct Case {
        int s, ms;
        unsigned rings;
    };
    for (const Case& c : std::vector<Case>{{59, 900, 1}, {0, 0, 0}, {0, 500, 0}, {1, 0, 0}}) {
        state = ClockRig{};
        startAt(onAPlainDay(23, c.s == 59 ? 29 : 30, c.s), c.ms);
        ringsUntil(onAPlainDay(23, 30, 3));
        EXPECT_EQ(plays(SoundId::ReturnAlert), c.rings) << "started at second " << c.s << "." << c.ms;
    }
}

// A clock set back (by hand, by a time server) passes again a moment it rang: each moment rings
// once a date, however often and however far the clock swings across it; the next day it rings.
TEST_F(ClockTest, AClockSetBackAcrossAMomentDoesNotRingItAgainThatDay) {
    struct Case {
        const char* what;
        time_t from;       // rung once from here to `to`
        time_t to;
        time_t backTo;     // then set back to this instant, `passes` times, running to `to` again
        int passes;
        SoundId sample;
    };
    const std::vector<Case> cases = {
        {"back 13 s across 23:30", onAPlainDay(23, 29, 58), onAPlainDay(23, 30, 5), onAPlainDay(23, 29, 52), 1,
         SoundId::ReturnAlert},
        {"back two hours across 23:30", onAPlainDay(23, 29, 58), onAPlainDay(23, 30, 5),
         onAPlainDay(21, 30, 3), 1, SoundId::ReturnAlert},
        {"swinging across 00:40", onAPlainDay(0, 39, 58), onAPlainDay(0, 40, 2), onAPlainDay(0, 39, 57), 5,
         SoundId::AttackAlert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = ClockRig{};
        startAt(c.from);
        ringsUntil(c.to);
        ASSERT_EQ(plays(c.sample), 1u);
        for (int pass = 0; pass < c.passes; ++pass) {
            setTestClock(state.clock, c.backTo);
            tick();
            ringsUntil(c.to);
        }
        EXPECT_EQ(plays(c.sample), 1u);
        EXPECT_EQ(state.clockState.lastSoundCheck, c.to);
        // The same moment of the next day rings as ever (put forward a day into the attack, the
        // attack's start, still under way, rings too: only the moment's own rings are counted).
        const AlertMoment moment = state.moments.front();
        setTestClock(state.clock, c.from + 86400);
        tick();
        ringsUntil(c.to + 86400);
        EXPECT_EQ(std::count(state.moments.begin(), state.moments.end(), moment), 2);
    }
}

// A clock put forward over a moment by less than a minute still rings it, once, even when it was
// set back across the same moment the day before.
TEST_F(ClockTest, AJumpForwardStillCatchesUpAMomentMissedByLessThanAMinute) {
    startAt(onAPlainDay(23, 29, 50));
    tick();
    setTestClock(state.clock, onAPlainDay(23, 30, 40));
    tick();
    EXPECT_EQ(plays(SoundId::ReturnAlert), 1u);
    setTestClock(state.clock, onAPlainDay(23, 29, 0));
    tick();
    setTestClock(state.clock, onAPlainDay(23, 30, 30));
    tick();
    EXPECT_EQ(plays(SoundId::ReturnAlert), 1u);
}

TEST_F(ClockTest, SearchCountdownEndsRingsOnceAndStartsOver) {
    struct Case {
        bool fouineur;
        int startH, startM;
        const char* afterRearm;  // at 12:00:01
    };
    for (const Case& c : std::vector<Case>{{false, 10, 0, "01:59:59"}, {true, 10, 30, "01:29:59"}}) {
        state = ClockRig{};
        state.input.optionFouineur = c.fouineur;
        startAt(onAPlainDay(c.startH, c.startM, 0));
        const time_t target = onAPlainDay(12, 0, 0);
        ASSERT_EQ(state.clockState.searchTarget, target);
        holdUntil(target - 2);
        std::vector<std::string> shown;
        for (int i = 0; i < 12; ++i) {  // 11:59:58.00 to 12:00:00.75
            tick();
            shown.push_back(state.words.searchValue);
            stepTestClock(state.clock, 250);
        }
        EXPECT_EQ(shown[4], "00:00:01");
        EXPECT_EQ(shown[7], "00:00:01");
        EXPECT_EQ(shown[8], "00:00:00");
        EXPECT_EQ(shown[9], c.fouineur ? "01:30:00" : "02:00:00");
        EXPECT_EQ(plays(SoundId::SearchOver), 1u);
        tick();  // 12:00:01
        EXPECT_EQ(state.words.searchValue, c.afterRearm);
        EXPECT_EQ(caption(), std::string("GW - ") + c.afterRearm);
    }
}

TEST_F(ClockTest, FirstTickAfterStartShowsTheFullPeriod) {
    startAt(onAPlainDay(10, 20, 30), 600);
    EXPECT_EQ(state.clockState.searchTarget, onAPlainDay(12, 20, 30));
    tickAfter(250);
    EXPECT_EQ(state.words.searchValue, "02:00:00");
    EXPECT_EQ(caption(), "GW - 02:00:00");
}

TEST_F(ClockTest, TargetPastMidnightReachesZeroAtItsMoment) {
    struct Step {
        int h, m, s;  // the day after the start when earlier than it
        const char* countdown;
        unsigned searchOver;
    };
    struct Case {
        bool fouineur;
        int startH, startM;
        std::vector<Step> steps;
        int rearmedToH, rearmedToM;
    };
    const std::vector<Case> cases = {
        {false, 23, 0,
         {{23, 59, 59, "01:00:01", 0}, {0, 0, 0, "01:00:00", 0}, {0, 59, 59, "00:00:01", 1}, {1, 0, 0, "00:00:00", 1}},
         3, 0},
        {true, 22, 30, {{23, 59, 58, "00:00:02", 0}, {23, 59, 59, "00:00:01", 1}, {0, 0, 0, "00:00:00", 1}}, 1, 30},
    };
    for (const Case& c : cases) {
        state = ClockRig{};
        state.input.optionFouineur = c.fouineur;
        const time_t start = onAPlainDay(c.startH, c.startM, 0);
        startAt(start);
        for (const Step& step : c.steps) {
            time_t at = onAPlainDay(step.h, step.m, step.s);
            at += at < start ? 86400 : 0;
            holdUntil(at);
            tick();
            // During the attack the row blinks, so the countdown is read underneath.
            EXPECT_EQ(formatTimeOfDay(state.clockState.searchCountdown), step.countdown) << c.fouineur << " " << ctime(&at);
            EXPECT_EQ(plays(SoundId::SearchOver), step.searchOver) << c.fouineur << " " << ctime(&at);
        }
        EXPECT_EQ(state.clockState.searchTarget, onAPlainDay(c.rearmedToH, c.rearmedToM, 0) + 86400) << c.fouineur;
    }
}

TEST_F(ClockTest, SearchTargetAcrossAChangeOfTimeTakesTwoRealHours) {
    struct Case {
        const char* night;
        time_t start;
        int localHourAtEnd;
    };
    // Spring: 01:30 winter time + 2 h is 04:30 summer time. Autumn: 01:30 summer time + 2 h is
    // the second 02:30, in winter time.
    const std::vector<Case> cases = {
        {"spring forward", localInstant(2026, 3, 29, 1, 30, 0), 4},
        {"fall back", localInstant(2026, 10, 25, 1, 30, 0), 2},
    };
    for (const Case& c : cases) {
        state = ClockRig{};
        startAt(c.start);
        holdUntil(c.start + 3600);
        tick();
        EXPECT_EQ(state.words.searchValue, "01:00:00") << c.night;
        holdUntil(c.start + 7199);
        tick();
        EXPECT_EQ(state.words.searchValue, "00:00:01") << c.night;
        EXPECT_EQ(plays(SoundId::SearchOver), 1u) << c.night;
        tickAfter(1000);
        EXPECT_EQ(state.words.searchValue, "00:00:00") << c.night;
        EXPECT_EQ(readClockField(state.now, ClockField::hour), c.localHourAtEnd) << c.night;
        tickAfter(250);
        EXPECT_EQ(state.words.searchValue, "02:00:00") << c.night;
    }
}

TEST_F(ClockTest, DayAndAttackCountdownsCountRealSecondsOnTheNightsTheClocksChange) {
    struct Case {
        time_t at;
        const char* dayNight;
        const char* attack;
    };
    const std::vector<Case> cases = {
        {localInstant(2026, 3, 29, 0, 0, 0), "05:59:59", "00:39:59"},
        {localInstant(2026, 3, 29, 0, 40, 0), "05:19:59", "22:19:59"},
        {localInstant(2026, 3, 29, 12, 0, 0), "06:59:59", "11:59:59"},
        {localInstant(2026, 10, 25, 0, 0, 0), "07:59:59", "00:39:59"},
        {localInstant(2026, 10, 25, 0, 40, 0), "07:19:59", "24:19:59"},
        {localInstant(2026, 10, 25, 12, 0, 0), "06:59:59", "11:59:59"},
    };
    for (const Case& c : cases) {
        state = ClockRig{};
        startAt(c.at);
        tick();
        EXPECT_EQ(state.words.dayNightValue, c.dayNight) << ctime(&c.at);
        EXPECT_EQ(state.words.attackValue, c.attack) << ctime(&c.at);
    }
}

TEST_F(ClockTest, HeldUpLoopStillEndsTheSearchCountdown) {
    startAt(onAPlainDay(10, 0, 0));
    holdUntil(onAPlainDay(11, 59, 58), 500);
    tick();
    EXPECT_EQ(state.words.searchValue, "00:00:02");
    holdUntil(onAPlainDay(12, 0, 3));  // a download held the loop over the last two seconds
    tick();
    EXPECT_EQ(plays(SoundId::SearchOver), 1u);
    EXPECT_EQ(state.words.searchValue, "00:00:00");
    EXPECT_EQ(state.clockState.searchTarget, onAPlainDay(14, 0, 3));
    tickAfter(250);
    EXPECT_EQ(state.words.searchValue, "02:00:00");

    // Held up far longer: the countdown still starts over; the sound rings while the next search
    // is not yet due, that is less than one period after the end's last second, and not after.
    struct Case {
        bool fouineur;
        int lateBy;  // seconds past the last second, 00:00:01
        unsigned rings;
    };
    for (const Case& c : std::vector<Case>{{false, 360, 1}, {false, 7199, 1}, {false, 7200, 0},
                                           {true, 5399, 1}, {true, 5400, 0}}) {
        SCOPED_TRACE(std::to_string(c.lateBy) + (c.fouineur ? " s late, fouineur" : " s late"));
        state = ClockRig{};
        state.input.optionFouineur = c.fouineur;
        startAt(onAPlainDay(10, 0, 0));
        tick();
        const time_t lastSecond = state.clockState.searchTarget - 1;
        holdUntil(lastSecond - 5);
        tick();
        holdUntil(lastSecond + c.lateBy);
        tick();
        EXPECT_EQ(plays(SoundId::SearchOver), c.rings);
        EXPECT_EQ(state.words.searchValue, "00:00:00");
        EXPECT_EQ(state.clockState.searchTarget, lastSecond + c.lateBy + (c.fouineur ? 5400 : 7200));
    }
}

TEST_F(ClockTest, TypedDurationArmsTheTargetAndOneInThePastStartsOverAtOnce) {
    struct Case {
        const char* typed;
        const char* nextTick;   // 250 ms later
        const char* secondLater;
    };
    const std::vector<Case> cases = {
        {"00:00:10", "00:00:10", "00:00:09"},
        {"99:99:99", "100:40:39", "100:40:38"},
        {"-1:00:00", "00:00:00", "01:59:59"},
        {"00:-5", "00:00:00", "01:59:59"},
        {"0:0:0", "00:00:00", "01:59:59"},
    };
    for (const Case& c : cases) {
        state = ClockRig{};
        startAt(onAPlainDay(10, 0, 0), 100);
        tick();
        stepTestClock(state.clock, 150);
        armSearchTarget(state.clockState, state.now, parseTimeOfDay(c.typed, ":"));
        tickAfter(100);
        EXPECT_EQ(state.words.searchValue, c.nextTick) << c.typed;
        tickAfter(1000);
        EXPECT_EQ(state.words.searchValue, c.secondLater) << c.typed;
        EXPECT_EQ(plays(SoundId::SearchOver), 0u) << c.typed;
    }
}

// A target typed one or two seconds ahead: its last second may already be under way, and may already
// have had its Tick, when the entry is applied. It still rings once, in that second if a Tick is left
// in it, else at the first Tick of the next.
TEST_F(ClockTest, ATargetTypedASecondOrTwoAheadRingsOnceAtItsEnd) {
    struct Case {
        const char* typed;
        int appliedAtMs;   // into 10:00:00; the Ticks fall at .100, .350, .600, .850, 1.100...
        int ringsAtSecond; // of 10:00:xx
        const char* shownThen;
    };
    const std::vector<Case> cases = {
        {"00:00:01", 150, 0, "00:00:01"},
        {"00:00:01", 700, 0, "00:00:01"},
        {"00:00:01", 900, 1, "00:00:00"},  // no Tick left in the second it was typed in
        {"0:0:1", 400, 0, "00:00:01"},
        {"00:00:02", 400, 1, "00:00:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " at ms " + std::to_string(c.appliedAtMs));
        state = ClockRig{};
        startAt(onAPlainDay(10, 0, 0), 100);
        tick();
        stepTestClock(state.clock, c.appliedAtMs - 100);
        state.now = clockNow(state.clock);
        armSearchTarget(state.clockState, state.now, parseTimeOfDay(c.typed, ":"));
        const int nextTickMs = 100 + 250 * ((c.appliedAtMs - 100) / 250 + 1);
        stepTestClock(state.clock, nextTickMs - c.appliedAtMs);
        std::vector<Ring> rings;
        std::string shownAtRing;
        while (clockNow(state.clock) <= onAPlainDay(10, 0, 4)) {
            const unsigned before = plays(SoundId::SearchOver);
            tick();
            if (plays(SoundId::SearchOver) != before) {
                rings.push_back(Ring{SoundId::SearchOver, state.now});
                shownAtRing = state.words.searchValue;
            }
            stepTestClock(state.clock, 250);
        }
        EXPECT_EQ(rings, (std::vector<Ring>{{SoundId::SearchOver, onAPlainDay(10, 0, c.ringsAtSecond)}}));
        EXPECT_EQ(shownAtRing, c.shownThen);
    }
}

TEST_F(ClockTest, ExtremeDurationsNeitherOverflowNorWrap) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    startAt(onAPlainDay(10, 0, 0));
    armSearchTarget(state.clockState, state.now, TimeOfDay{kMax, kMax, 1e300});
    EXPECT_EQ(state.clockState.searchTarget, onAPlainDay(10, 0, 0) + int64_t{3600} * kMax + int64_t{60} * kMax + kMax);
    tick();
    EXPECT_EQ(state.clockState.searchCountdown.hours, kMax);
    EXPECT_EQ(state.words.searchValue.substr(0, 10), "2147483647");

    armSearchTarget(state.clockState, state.now, TimeOfDay{kMin, kMin, -1e300});
    tick();
    EXPECT_EQ(state.words.searchValue, "00:00:00");
    EXPECT_EQ(state.clockState.searchTarget, state.now + 7200);
}

TEST_F(ClockTest, OnlyTheCurrentTargetRingsWhenItWasReArmedInBetween) {
    startAt(onAPlainDay(10, 0, 0));
    holdUntil(onAPlainDay(11, 59, 58));
    tick();
    stepTestClock(state.clock, 500);
    armSearchTarget(state.clockState, state.now, parseTimeOfDay("0:0:30", ":"));  // ends at 12:00:28
    ringsUntil(onAPlainDay(12, 0, 26));
    EXPECT_EQ(plays(SoundId::SearchOver), 0u);
    ringsUntil(onAPlainDay(12, 0, 27));
    EXPECT_EQ(plays(SoundId::SearchOver), 1u);
}

namespace {

// The program's own start-up, headless, with its clock at a local time of a plain day.
class ClockOnScreenTest : public testing::Test {
protected:
    std::unique_ptr<AppState> state;

    void startAt(int h, int m, int s) {
        useParisTime();
        state = startHeadless(onAPlainDay(h, m, s));
    }
    void TearDown() override {
        if (state) {
            shutDown(*state);
        }
    }
    void tick() { runTick(*state); }
};

bool samePicture(SDL_Surface* a, SDL_Surface* b) {
    if (a == nullptr || b == nullptr || a->w != b->w || a->h != b->h ||
        a->format->BytesPerPixel != b->format->BytesPerPixel) {
        return false;
    }
    const int rowBytes = a->w * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                        static_cast<const Uint8*>(b->pixels) + y * b->pitch, rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// A blended text is one colour at varying opacity: the colour of its most opaque pixel.
SDL_Color inkOf(SDL_Surface* text) {
    SDL_Color ink{};
    Uint8 best = 0;
    const auto* pixels = static_cast<const Uint32*>(text->pixels);
    for (int y = 0; y < text->h; ++y) {
        for (int x = 0; x < text->w; ++x) {
            SDL_Color c{};
            Uint8 alpha = 0;
            SDL_GetRGBA(pixels[y * text->pitch / 4 + x], text->format, &c.r, &c.g, &c.b, &alpha);
            if (alpha > best) {
                best = alpha;
                ink = c;
            }
        }
    }
    return ink;
}

void expectText(SDL_Surface* image, TTF_Font* font, const std::string& text, SDL_Color colour,
                const std::string& what) {
    ASSERT_NE(image, nullptr) << what;
    const SurfacePtr expected = renderText(font, text, colour);
    ASSERT_NE(expected, nullptr) << what;
    EXPECT_TRUE(samePicture(image, expected.get())) << what << ": not \"" << text << "\"";
    const SDL_Color ink = inkOf(image);
    EXPECT_EQ(ink.r, colour.r) << what;
    EXPECT_EQ(ink.g, colour.g) << what;
    EXPECT_EQ(ink.b, colour.b) << what;
}

}  // namespace

TEST_F(ClockOnScreenTest, RowsShowTheirIconLabelsAndValues) {
    struct Case {
        int h, m, s;
        bool dawnIcon;
    };
    for (const Case& c : std::vector<Case>{{6, 59, 59, true}, {7, 0, 0, false}, {19, 0, 0, false}, {0, 0, 0, true}}) {
        const std::string at = std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s);
        startAt(c.h, c.m, c.s);
        tick();
        const SurfacePtr icon = c.dawnIcon ? loadBmp("img/r_cmplst.bmp") : loadImage("img/h_camp.gif");
        const SurfacePtr other = c.dawnIcon ? loadImage("img/h_camp.gif") : loadBmp("img/r_cmplst.bmp");
        ASSERT_TRUE(icon && other);
        EXPECT_TRUE(samePicture(state->window.dayNightRow.icon.get(), icon.get())) << at;
        EXPECT_FALSE(samePicture(state->window.dayNightRow.icon.get(), other.get())) << at;

        TTF_Font* rowFont = state->fonts.rowFont.get();
        TTF_Font* digitFont = state->fonts.digitFont.get();
        expectText(state->window.dayNightRow.label.get(), rowFont, state->window.words.dayNightLabel, kWhite, at + " day/night label");
        expectText(state->window.dayNightRow.valueText.get(), digitFont, state->window.words.dayNightValue, kBlack, at + " day/night value");
        expectText(state->window.attackRow.label.get(), rowFont, state->window.words.attackLabel, kWhite, at + " attack label");
        expectText(state->window.attackRow.valueText.get(), digitFont, state->window.words.attackValue, kBlack, at + " attack value");
        shutDown(*state);
        state.reset();
    }
}

TEST_F(ClockOnScreenTest, DawnIconKeepsItsBlueGroundTransparent) {
    startAt(3, 0, 0);
    tick();
    SDL_Surface* icon = state->window.dayNightRow.icon.get();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(icon->format->colorkey, SDL_MapRGB(icon->format, 0, 0, 255));
}

// A restart keeps the countdown the player left: ahead, as it was; passed, started over as the
// running clock would have, period after period; none, or absurdly far, two hours from now.
TEST(ResumeSearch, GoesOnFromWhatThePreviousRunLeft) {
    const time_t now = onAPlainDay(10, 0, 0);
    struct Case {
        const char* what;
        time_t saved;
        bool fouineur;
        time_t expected;
    };
    for (const Case& c : {Case{"ahead", onAPlainDay(10, 45, 0), false, onAPlainDay(10, 45, 0)},
                          Case{"just passed", onAPlainDay(9, 59, 59), false, onAPlainDay(11, 59, 59)},
                          Case{"three periods ago", onAPlainDay(4, 30, 0), false, onAPlainDay(10, 30, 0)},
                          Case{"ended at this second", now, false, onAPlainDay(12, 0, 0)},
                          Case{"fouineur", onAPlainDay(8, 0, 0), true, onAPlainDay(11, 0, 0)},
                          Case{"none", 0, false, onAPlainDay(12, 0, 0)},
                          Case{"far ahead", now + 200 * 3600, true, onAPlainDay(11, 30, 0)}}) {
        ClockState clock;
        resumeSearchTarget(clock, now, c.saved, c.fouineur);
        EXPECT_EQ(clock.searchTarget, c.expected) << c.what;
        EXPECT_EQ(clock.searchOverCheck, now - 1) << c.what;
    }
}

TEST_F(ClockOnScreenTest, StartUpArmsTheSearchForTwoHoursFromItsOwnSecond) {
    startAt(10, 20, 30);
    EXPECT_EQ(state->clockState.searchTarget, onAPlainDay(12, 20, 30));
    stepTestClock(state->clock, 900);
    tick();
    EXPECT_EQ(state->window.words.searchValue, "02:00:00");
    EXPECT_EQ(state->window.words.caption, "GW - 02:00:00");
    // Every sound of the moment the program started is behind it.
    EXPECT_EQ(state->clockState.lastSoundCheck, onAPlainDay(10, 20, 30));
}
