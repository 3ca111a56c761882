/*
 * Checks the clock's time-of-day helpers against instants and texts. One group reads hour, minute
 * and second from instants in the Paris zone, across the summer-time changes, and tests the attack
 * window's bounds. The rest need no zone: they pin down how fields are padded and formatted and
 * how a text is split and read. The fixture sets the zone before each test, because readClockField
 * and isAttackWindow read local time while onAPlainDay and localInstant build instants from a
 * Paris wall-clock reading. A seeded random run then bounds what parseTimeOfDay can return for any
 * bytes.
 */
#include "clock/time_of_day.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The int32 extremes show that formatting never cuts a field. Below ten it only adds a "0" in
// front, so kMin becomes "0-2147483648".
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Seconds are compared as exact doubles, since parsing yields whole values. The context is added
// to every failure so that the failing table row can be found.
void expectFields(const TimeOfDay& t, int32_t h, int32_t m, double s, const std::string& context) {
    EXPECT_EQ(t.hours, h) << context;
    EXPECT_EQ(t.minutes, m) << context;
    EXPECT_EQ(t.seconds, s) << context;
}

class TimeOfDayTest : public testing::Test {
protected:
    // Both readClockField and isAttackWindow depend on TZ, so each test starts with the same zone
    // whatever an earlier test set.
    void SetUp() override { useParisTime(); }
};

}  // namespace

// One second past 10:59:59 changes all three fields at once, to 11, 0 and 0. This shows that each
// field comes from the single instant passed in, not from separate reads of a moving clock.
TEST_F(TimeOfDayTest, ReadsEveryFieldOfTheOneInstantGiven) {
    const time_t before = onAPlainDay(10, 59, 59);
    EXPECT_EQ(readClockField(before, ClockField::hour), 10);
    EXPECT_EQ(readClockField(before, ClockField::minute), 59);
    EXPECT_EQ(readClockField(before, ClockField::second), 59);
    EXPECT_EQ(readClockField(before + 1, ClockField::hour), 11);
    EXPECT_EQ(readClockField(before + 1, ClockField::minute), 0);
    EXPECT_EQ(readClockField(before + 1, ClockField::second), 0);
}

TEST_F(TimeOfDayTest, ReadsTheLocalHourOnBothSidesOfTheClockChanges) {
    // Paris skips 02:00-03:00 in spring and goes through it twice in autumn.
    const time_t spring = localInstant(2026, 3, 29, 1, 59, 59);
    // In spring 01:59:59 plus one second reads hour 3, because the 02 hour does not exist that
    // night.
    EXPECT_EQ(readClockField(spring + 1, ClockField::hour), 3);
    const time_t autumn = localInstant(2026, 10, 25, 1, 30, 0);
    // In autumn 01:30 plus one hour is 02:30 summer time, and plus two hours is 02:30 again in
    // winter time. Both must read hour 2, so the hour comes from local time and not from a fixed
    // offset.
    EXPECT_EQ(readClockField(autumn + 3600, ClockField::hour), 2);
    EXPECT_EQ(readClockField(autumn + 7200, ClockField::hour), 2);
}

TEST_F(TimeOfDayTest, AttackWindowRunsFromMidnightTo0039_59) {
    struct Case {
        int h, m, s;
        bool inside;
    };
    // The rows sit on both edges: 00:39:59 is inside and 00:40:00 is outside, so the window ends
    // before 00:40. The last second of the day is outside.
    for (const Case& c : std::vector<Case>{{0, 0, 0, true},
                                          {0, 39, 59, true},
                                          {0, 40, 0, false},
                                          {1, 0, 0, false},
                                          {12, 20, 0, false},
                                          {23, 59, 59, false}}) {
        EXPECT_EQ(isAttackWindow(onAPlainDay(c.h, c.m, c.s)), c.inside) << c.h << ":" << c.m << ":" << c.s;
    }
}

// Only values below ten are padded, and negatives are below ten, so -12 gets one "0" before its
// sign: "0-12". Three digits and more, up to the int32 extremes, are written whole.
TEST(FormatTwoDigits, PadsUpToNineAndKeepsEveryDigit) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, "00"},       {9, "09"},      {10, "10"},
        {59, "59"},      {99, "99"},     {100, "100"},
        {-1, "0-1"},     {-12, "0-12"},  {kMax, "2147483647"},
        {kMin, "0-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatTwoDigits(value), text) << value;
    }
}

// The cases expect seconds to be truncated toward zero: 9.9 gives "09" and -0.9 gives "00". A
// value out of the int32 range is held at its bound (1e300 gives 2147483647), and NaN gives 0.
// Hours and minutes share formatTwoDigits's rules.
TEST(FormatTimeOfDay, WritesHhMmSsAndShowsLongFieldsInFull) {
    const std::vector<std::pair<TimeOfDay, std::string>> cases = {
        {{1, 29, 14.0}, "01:29:14"},
        {{0, 0, 0.0}, "00:00:00"},
        {{0, 0, 1.0}, "00:00:01"},
        {{11, 5, 9.9}, "11:05:09"},
        {{100, 41, 39.0}, "100:41:39"},
        {{-1, -2, -3.0}, "0-1:0-2:0-3"},
        {{0, 0, -0.9}, "00:00:00"},  // truncated toward zero
        {{0, 0, 1e300}, "00:00:2147483647"},
        {{0, 0, -1e300}, "00:00:0-2147483648"},
        {{0, 0, std::nan("")}, "00:00:00"},
    };
    for (const auto& [t, text] : cases) {
        EXPECT_EQ(formatTimeOfDay(t), text) << t.hours << " " << t.minutes << " " << t.seconds;
    }
}

// Runs of separators count as one, as with strtok, so "1::2:3", ":1:2:3" and "1:2:3:" all give 1,
// 2, 3, and a fourth field is ignored. Each field reads an integer from its first two characters
// only: "123" gives 12 and " -5" gives 0, because the 5 lies past the two characters. A field that
// is missing or has no digits gives 0.
TEST(ParseTimeOfDay, SplitsLikeStrtokAndReadsTwoCharactersOfEachField) {
    struct Case {
        std::string text;
        TimeOfDay expected;
    };
    const std::vector<Case> cases = {
        {"01:30:00", {1, 30, 0.0}},
        {"1:5:7", {1, 5, 7.0}},
        {"1::2:3", {1, 2, 3.0}},
        {":1:2:3", {1, 2, 3.0}},
        {"1:2:3:", {1, 2, 3.0}},
        {"1:2:3:4", {1, 2, 3.0}},
        {"ab:cd:ef", {0, 0, 0.0}},
        {"-1:00:00", {-1, 0, 0.0}},
        {"99:99:99", {99, 99, 99.0}},
        {"123:456:789", {12, 45, 78.0}},
        {"", {0, 0, 0.0}},
        {":::", {0, 0, 0.0}},
        {"5", {5, 0, 0.0}},
        {"1:2", {1, 2, 0.0}},
        {" 7:+3:-", {7, 3, 0.0}},
        {"9x:1y:2z", {9, 1, 2.0}},
        {" -5:00:00", {0, 0, 0.0}},  // the sign falls outside the two characters read
        {"-:--:+", {0, 0, 0.0}},
        {std::string("1:2\0:3", 6), {1, 2, 0.0}},  // the entry ends at its first NUL
    };
    for (const Case& c : cases) {
        expectFields(parseTimeOfDay(c.text, ":"), c.expected.hours, c.expected.minutes,
                     c.expected.seconds, "\"" + c.text + "\"");
    }
}

// The separator argument is a set of characters, so "hm ," splits "1h 2m,3" into three. With an
// empty or null set nothing splits, the whole text is one field, and only its first two
// characters, "12", are read.
TEST(ParseTimeOfDay, TakesAnySetOfSeparatorsAndNoneAtAll) {
    expectFields(parseTimeOfDay("1h 2m,3", "hm ,"), 1, 2, 3.0, "several separators");
    expectFields(parseTimeOfDay("12:34:56", ""), 12, 0, 0.0, "empty set");
    expectFields(parseTimeOfDay("12:34:56", nullptr), 12, 0, 0.0, "no set");
}

// A fixed seed makes the 20000 rounds the same on every run. Two characters can hold at most "99"
// and at least "-9", so any field outside that range, or with a fraction, means more than two
// characters were read.
TEST(ParseTimeOfDay, StaysWithinTwoCharactersOnAnyInput) {
    std::mt19937 random(20261025);
    using namespace std::string_literals;
    // The std::string literal keeps the trailing NUL in the alphabet, next to high bytes and
    // whitespace. The colon appears twice so that separators come up more often.
    const std::string alphabet = ":: 0123456789+-\t\n\xff\xc3\xa9x\0"s;
    for (int round = 0; round < 20000; ++round) {
        // Lengths from 0 to 23 cover empty input and texts with more fields than are read.
        std::string text(random() % 24, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        const TimeOfDay t = parseTimeOfDay(text, ":");
        for (const double field : {double(t.hours), double(t.minutes), t.seconds}) {
            ASSERT_GE(field, -9) << text;
            ASSERT_LE(field, 99) << text;
            ASSERT_EQ(field, std::trunc(field)) << text;
        }
    }
}
