// What the desktop notifications say, for each moment and what a recent feed tells of the player.
#include "ui/notices.h"

#include "app/alerts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every row of the day's table, with and without the piston-lock: a key of its own, a real sample,
// a time on the clock's face, a lateness that ends before the moment comes again (and a moment it
// waits for that has a row), words for its notice and for the window, and a clock that rings that
// key and that sample at that time. Every key, SearchOver's too, has its words.
TEST(DayMoments, EveryMomentRingsItsSampleAtItsTimeAndHasItsWords) {
    std::set<AlertMoment> keys;
    for (const DayMoment& row : kDayMoments) {
        SCOPED_TRACE(static_cast<int>(row.moment));
        EXPECT_TRUE(keys.insert(row.moment).second) << "two rows share a key";
        EXPECT_TRUE(static_cast<int>(row.sound) >= 0 && static_cast<int>(row.sound) < kSoundCount);
        EXPECT_TRUE(row.hour >= 0 && row.hour < 24 && row.minute >= 0 && row.minute < 60);
        EXPECT_TRUE(!row.late.untilMoment || dayMomentRow(row.late.until) != nullptr);
        for (const bool piston : {false, true}) {
            SCOPED_TRACE(piston ? "piston-lock" : "no piston-lock");
            const int late = momentLateMinutes(row, piston);
            EXPECT_TRUE(late > 0 && late < 24 * 60) << late;
            const Notice notice = alertNotice(row.moment, piston, PlayerNews{});
            EXPECT_FALSE(notice.title.empty());
            EXPECT_FALSE(notice.body.empty());
            EXPECT_EQ(notice.body.find("{}"), std::string::npos) << notice.body;

            const int minute = momentMinuteOfDay(row.moment, piston);
            const time_t at = onAPlainDay(minute / 60, minute % 60, 0);
            ClockState clock;
            clock.searchTarget = at + 3600;
            updateClock(clock, at - 1, false, piston);
            const std::vector<DueAlert> due = updateClock(clock, at, false, piston);
            EXPECT_EQ(due, (std::vector<DueAlert>{{row.moment, row.sound}}));
        }
    }
    for (int key = 0; key <= static_cast<int>(AlertMoment::SearchOver); ++key) {
        EXPECT_TRUE(alertHasWords(static_cast<AlertMoment>(key))) << key;
        EXPECT_FALSE(alertSeenWords(static_cast<AlertMoment>(key)).empty()) << key;
    }
}

TEST(Notices, EveryMomentHasItsFrenchTitleAndBody) {
    struct Case {
        AlertMoment moment;
        const char* title;
        const char* body;
    };
    const std::vector<Case> cases = {
        {AlertMoment::ReturnHome, "Il est temps de rentrer", "Les portes ferment à 23:45."},
        {AlertMoment::GateClosing, "La porte se ferme maintenant", "Les portes de la ville ferment maintenant."},
        {AlertMoment::AttackStart, "La horde attaque\u00a0!", "L'attaque zombie commence\u00a0; elle dure jusqu'à 00:40."},
        {AlertMoment::AttackEnd, "Fin de l'attaque", "L'attaque zombie est terminée."},
        {AlertMoment::NightSoon, "La nuit approche", "La nuit tombe dans un quart d'heure, à 19:00."},
        {AlertMoment::Nightfall, "La nuit tombe", "Il fait nuit, la horde approche…"},
        {AlertMoment::Daybreak, "Le jour se lève", "La nuit est finie."},
        {AlertMoment::SearchOver, "Fouille terminée", "Votre fouille automatique est terminée."},
    };
    for (const Case& c : cases) {
        const Notice notice = alertNotice(c.moment, false, PlayerNews{});
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.body, c.body);
        EXPECT_FALSE(notice.critical);
    }
}

TEST(Notices, EveningAlertsSayWhereThePlayerIsAndWhetherTheGateIsOpen) {
    PlayerNews outside{true, true, true, true, 0, NightNews{}};
    PlayerNews inside{true, false, true, false, 14, NightNews{}};
    PlayerNews unknownPlace{false, false, true, true, 40, NightNews{}};

    EXPECT_EQ(alertNotice(AlertMoment::ReturnHome, false, outside).body,
              "Les portes ferment à 23:45.\nVous êtes encore dehors\u00a0: rentrez avant 23:45\u00a0!");
    EXPECT_EQ(alertNotice(AlertMoment::ReturnHome, true, outside).body,
              "Les portes ferment à 23:30.\nVous êtes encore dehors\u00a0: rentrez avant 23:30\u00a0!");
    EXPECT_EQ(alertNotice(AlertMoment::ReturnHome, false, inside).body,
              "Les portes ferment à 23:45.\nVous êtes en ville.");
    EXPECT_EQ(alertNotice(AlertMoment::GateClosing, true, outside).body,
              "Les portes de la ville ferment maintenant.\nLa porte est encore ouverte\u00a0!\n"
              "Vous êtes encore dehors\u00a0: rentrez tout de suite\u00a0!");
    EXPECT_EQ(alertNotice(AlertMoment::GateClosing, false, inside).body,
              "Les portes de la ville ferment maintenant.\nVous êtes en ville.");
    EXPECT_EQ(alertNotice(AlertMoment::GateClosing, false, unknownPlace).body,
              "Les portes de la ville ferment maintenant.\nLa porte est encore ouverte\u00a0!");
    // Never "rentrez avant" the minute that has come; urgent while the player is outside.
    for (bool piston : {false, true}) {
        const Notice gate = alertNotice(AlertMoment::GateClosing, piston, outside);
        EXPECT_EQ(gate.body.find("rentrez avant"), std::string::npos) << gate.body;
        EXPECT_TRUE(gate.critical);
        EXPECT_TRUE(alertNotice(AlertMoment::ReturnHome, piston, outside).critical);
        EXPECT_FALSE(alertNotice(AlertMoment::ReturnHome, piston, inside).critical);
        EXPECT_FALSE(alertNotice(AlertMoment::GateClosing, piston, unknownPlace).critical);
    }
    // The town is fetched only when the player asks: from a quarter of an hour old, its age is said.
    for (const auto& [minutes, said] : {std::pair<long, const char*>{15, "15\u00a0min"}, {59, "59\u00a0min"},
                                        {60, "1\u00a0h"}, {125, "2\u00a0h\u00a005"}}) {
        PlayerNews old = outside;
        old.ageMinutes = minutes;
        EXPECT_EQ(alertNotice(AlertMoment::ReturnHome, false, old).body,
                  "Les portes ferment à 23:45.\nVous êtes encore dehors\u00a0: rentrez avant 23:45\u00a0!\n"
                  "(d'après la ville actualisée il y a " + std::string(said) + ")");
        old.outside = false;
        EXPECT_EQ(alertNotice(AlertMoment::GateClosing, false, old).body,
                  "Les portes de la ville ferment maintenant.\nLa porte est encore ouverte\u00a0!\nVous êtes en ville.\n"
                  "(d'après la ville actualisée il y a " + std::string(said) + ")");
    }
    // The other moments say nothing of the player.
    EXPECT_EQ(alertNotice(AlertMoment::Nightfall, false, outside).body,
              alertNotice(AlertMoment::Nightfall, false, PlayerNews{}).body);
}

// The evening alerts weigh the defence against tonight's estimate, as the town stood when fetched
// that same day; the other moments say nothing of it.
TEST(Notices, EveningAlertsWeighTheDefenceAgainstTonightsEstimate) {
    NightNews night;
    night.known = true;
    night.fetchedAt = localInstant(2026, 12, 16, 18, 42, 7);
    night.defence = 107;
    night.min = 41;
    night.max = 58;
    const std::pair<NightOutlook, const char*> outlooks[] = {
        {NightOutlook::Holds, "ville à l'abri"},
        {NightOutlook::MayFail, "ville en danger"},
        {NightOutlook::Fails, "ville débordée"},
    };
    for (const auto& [outlook, words] : outlooks) {
        night.outlook = outlook;
        PlayerNews news;
        news.night = night;
        const std::string line =
            std::string("\nÀ 18:42, défense 107 pour 41 à 58 zombies estimés\u00a0: ") + words + ".";
        EXPECT_EQ(alertNotice(AlertMoment::ReturnHome, false, news).body, "Les portes ferment à 23:45." + line);
        EXPECT_EQ(alertNotice(AlertMoment::GateClosing, true, news).body,
                  "Les portes de la ville ferment maintenant." + line);
        EXPECT_EQ(alertNotice(AlertMoment::Nightfall, false, news).body,
                  alertNotice(AlertMoment::Nightfall, false, PlayerNews{}).body);
    }
}

// Tonight's estimate is the town's day's: a town fetched another day says nothing of tonight.
TEST(Notices, OnlyATownOfTheSameDayWeighsTonight) {
    CityState city;
    TownFacts& town = city.town;
    town.status = TownStatus::Ready;
    town.defencePoints = 50;
    town.tonight = AttackEstimate{41, 58, false};
    town.gameTime = localInstant(2026, 12, 16, 0, 45, 0);
    const time_t evening = localInstant(2026, 12, 16, 23, 30, 0);
    NightNews night = nightNews(city, evening);
    EXPECT_TRUE(night.known);
    EXPECT_EQ(night.fetchedAt, *town.gameTime);
    EXPECT_EQ(night.outlook, NightOutlook::MayFail);
    EXPECT_EQ(night.defence, 50);
    EXPECT_EQ(night.min, 41);
    EXPECT_EQ(night.max, 58);
    EXPECT_TRUE(playerNews(city, evening).night.known) << "however old for the player's place";

    EXPECT_FALSE(nightNews(city, localInstant(2026, 12, 17, 23, 30, 0)).known) << "yesterday's town";
    town.gameTime = localInstant(2026, 12, 15, 23, 50, 0);
    EXPECT_FALSE(nightNews(city, evening).known) << "fetched the evening before";
    // Without the feed's own time, the file's.
    town.gameTime.reset();
    city.feedStamp.error = 0;
    city.feedStamp.modified = localInstant(2026, 12, 16, 21, 0, 0);
    EXPECT_TRUE(nightNews(city, evening).known);
    city.feedStamp.error = ENOENT;
    EXPECT_FALSE(nightNews(city, evening).known);
    city.feedStamp.error = 0;
    town.tonight.reset();
    EXPECT_FALSE(nightNews(city, evening).known) << "no estimate";
}

}  // namespace
