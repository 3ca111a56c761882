#include "ui/notices.h"

#include "clock/time_of_day.h"
#include "clock/wall_clock.h"

// French punctuation: a non-breaking space (U+00A0) before « : ; ! ? », so that no line of a
// notification breaks there.
namespace {

std::string gateTime(bool optionPiston) {
    return momentClockText(dayMoment(AlertMoment::GateClosing, optionPiston));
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

Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news) {
    // A player still outside must not miss it among ordinary notifications.
    const bool urgent = news.placeKnown && news.outside;
    switch (moment) {
    case AlertMoment::ReturnHome:
        return {"Il est temps de rentrer",
                "Les portes ferment à " + gateTime(optionPiston) + "." + playerLine(moment, optionPiston, news) +
                    nightLine(news.night),
                urgent};
    case AlertMoment::GateClosing:
        return {"La porte se ferme maintenant",
                "Les portes de la ville ferment maintenant." +
                    std::string(news.gateKnown && news.gateOpen ? "\nLa porte est encore ouverte\u00a0!" : "") +
                    playerLine(moment, optionPiston, news) + nightLine(news.night),
                urgent};
    case AlertMoment::AttackStart:
        return {"La horde attaque\u00a0!", "L'attaque zombie commence\u00a0; elle dure jusqu'à " +
                                               momentClockText(dayMoment(AlertMoment::AttackEnd, optionPiston)) + "."};
    case AlertMoment::AttackEnd:
        return {"Fin de l'attaque", "L'attaque zombie est terminée."};
    case AlertMoment::NightSoon:
        return {"La nuit approche", "La nuit tombe dans un quart d'heure, à " +
                                        momentClockText(dayMoment(AlertMoment::Nightfall, optionPiston)) + "."};
    case AlertMoment::Nightfall:
        return {"La nuit tombe", "Il fait nuit, la horde approche…"};
    case AlertMoment::Daybreak:
        return {"Le jour se lève", "La nuit est finie."};
    case AlertMoment::SearchOver:
        break;
    }
    return {"Fouille terminée", "Votre fouille automatique est terminée."};
}

std::string refreshActionLabel() {
    return "Actualiser la ville";
}
