#include "ui/notices.h"

#include "clock/time_of_day.h"
#include "clock/wall_clock.h"

#include <iterator>

// French punctuation: a non-breaking space (U+00A0) before « : ; ! ? », so that no line of a
// notification breaks there.
namespace {

// Each moment's words, by its key in the day's table: the notice's title and first line, and the
// line written on the window when it was neither heard nor notified. "{}" in the first line stands
// for the clock time of the moment it quotes, as the option places it.
struct AlertWords {
    AlertMoment key;
    const char* title;
    const char* body;
    AlertMoment quoted;
    const char* seen;
};

constexpr AlertWords kAlertWords[] = {
    {AlertMoment::ReturnHome, "Il est temps de rentrer", "Les portes ferment à {}.", AlertMoment::GateClosing,
     "Rentrez en ville\u00a0!"},
    {AlertMoment::GateClosing, "La porte se ferme maintenant", "Les portes de la ville ferment maintenant.",
     AlertMoment::GateClosing, "Les portes se ferment\u00a0!"},
    {AlertMoment::AttackStart, "La horde attaque\u00a0!", "L'attaque zombie commence\u00a0; elle dure jusqu'à {}.",
     AlertMoment::AttackEnd, "La horde attaque\u00a0!"},
    {AlertMoment::AttackEnd, "Fin de l'attaque", "L'attaque zombie est terminée.", AlertMoment::AttackEnd,
     "Fin de l'attaque."},
    {AlertMoment::NightSoon, "La nuit approche", "La nuit tombe dans un quart d'heure, à {}.", AlertMoment::Nightfall,
     "La nuit tombe dans un quart d'heure."},
    {AlertMoment::Nightfall, "La nuit tombe", "Il fait nuit, la horde approche…", AlertMoment::Nightfall,
     "La nuit tombe."},
    {AlertMoment::Daybreak, "Le jour se lève", "La nuit est finie.", AlertMoment::Daybreak, "Le jour se lève."},
    {AlertMoment::SearchOver, "Fouille terminée", "Votre fouille automatique est terminée.", AlertMoment::SearchOver,
     "Fouille terminée."},
};

constexpr bool worded(AlertMoment moment) {
    for (const AlertWords& words : kAlertWords) {
        if (words.key == moment) {
            return true;
        }
    }
    return false;
}

constexpr bool everyMomentWorded() {
    for (const DayMoment& row : kDayMoments) {
        if (!worded(row.moment)) {
            return false;
        }
    }
    return worded(AlertMoment::SearchOver);
}
static_assert(everyMomentWorded(), "every row of the day's moments has its words here");

const AlertWords& wordsOf(AlertMoment moment) {
    for (const AlertWords& words : kAlertWords) {
        if (words.key == moment) {
            return words;
        }
    }
    return kAlertWords[std::size(kAlertWords) - 1];
}

std::string firstLine(const AlertWords& words, bool optionPiston) {
    std::string line = words.body;
    const std::size_t slot = line.find("{}");
    if (slot != std::string::npos) {
        line.replace(slot, 2, momentClockText(words.quoted, optionPiston));
    }
    return line;
}

std::string gateTime(bool optionPiston) {
    return momentClockText(AlertMoment::GateClosing, optionPiston);
}

// The evening alerts say where the player stands, when a recent feed knows it: before the gate
// closes, by when to be back; as it closes, that there is no more time.
// The clock fetches the town only when the player asks: where it stands is as old as that town,
// which is said once it is a quarter of an hour old.
std::string townAge(const PlayerNews& news) {
    if (news.ageMinutes < 15) {
        return "";
    }
    const long hours = news.ageMinutes / 60;
    const long minutes = news.ageMinutes % 60;
    const std::string age = hours == 0 ? std::to_string(minutes) + "\u00a0min"
                                       : std::to_string(hours) + "\u00a0h" +
                                             (minutes == 0 ? "" : "\u00a0" + formatTwoDigits(static_cast<int32_t>(minutes)));
    return "\n(d'après la ville actualisée il y a " + age + ")";
}

std::string playerLine(AlertMoment moment, bool optionPiston, const PlayerNews& news) {
    if (!news.placeKnown) {
        return "";
    }
    if (!news.outside) {
        return "\nVous êtes en ville." + townAge(news);
    }
    return (moment == AlertMoment::GateClosing
                ? "\nVous êtes encore dehors\u00a0: rentrez tout de suite\u00a0!"
                : "\nVous êtes encore dehors\u00a0: rentrez avant " + gateTime(optionPiston) + "\u00a0!") +
           townAge(news);
}

// The evening alerts weigh the defence against tonight's estimate, as the town stood when fetched.
std::string nightLine(const NightNews& night) {
    if (!night.known) {
        return "";
    }
    const std::tm fetched = localTime(night.fetchedAt);
    const char* outlook = night.outlook == NightOutlook::Holds     ? "ville à l'abri"
                          : night.outlook == NightOutlook::MayFail ? "ville en danger"
                                                                   : "ville débordée";
    return "\nÀ " + formatTwoDigits(fetched.tm_hour) + ":" + formatTwoDigits(fetched.tm_min) + ", défense " +
           std::to_string(night.defence) + " pour " + std::to_string(night.min) + " à " + std::to_string(night.max) +
           " zombies estimés\u00a0: " + outlook + ".";
}

}  // namespace

bool alertHasWords(AlertMoment moment) {
    return worded(moment);
}

Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news) {
    const AlertWords& words = wordsOf(moment);
    Notice notice{words.title, firstLine(words, optionPiston)};
    if (!eveningMoment(moment)) {
        return notice;
    }
    if (moment == AlertMoment::GateClosing && news.gateKnown && news.gateOpen) {
        notice.body += "\nLa porte est encore ouverte\u00a0!";
    }
    notice.body += playerLine(moment, optionPiston, news) + nightLine(news.night);
    // A player still outside must not miss it among ordinary notifications.
    notice.critical = news.placeKnown && news.outside;
    return notice;
}

std::string alertSeenWords(AlertMoment moment) {
    return wordsOf(moment).seen;
}

std::string refreshActionLabel() {
    return "Actualiser la ville";
}
