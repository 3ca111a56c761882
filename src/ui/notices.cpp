#include "ui/notices.h"

namespace {

std::string gateTime(bool optionPiston) {
    return momentClockText(dayMoment(AlertMoment::GateClosing, optionPiston));
}

// The evening alerts say where the player stands, when a recent feed knows it.
std::string playerLine(bool optionPiston, const PlayerNews& news) {
    if (!news.placeKnown) {
        return "";
    }
    return news.outside ? "\nVous êtes encore dehors : rentrez avant " + gateTime(optionPiston) + " !"
                        : "\nVous êtes en ville.";
}

}  // namespace

Notice alertNotice(AlertMoment moment, bool optionPiston, const PlayerNews& news) {
    switch (moment) {
    case AlertMoment::ReturnHome:
        return {"Il est temps de rentrer",
                "Les portes ferment à " + gateTime(optionPiston) + "." + playerLine(optionPiston, news)};
    case AlertMoment::GateClosing:
        return {"Les portes ferment",
                "Les portes de la ville ferment maintenant." +
                    std::string(news.gateKnown && news.gateOpen ? "\nLa porte est encore ouverte !" : "") +
                    playerLine(optionPiston, news)};
    case AlertMoment::AttackStart:
        return {"La horde attaque !", "L'attaque zombie commence ; elle dure jusqu'à " +
                                          momentClockText(dayMoment(AlertMoment::AttackEnd, optionPiston)) + "."};
    case AlertMoment::AttackEnd:
        return {"Fin de l'attaque", "L'attaque zombie est terminée."};
    case AlertMoment::NightSoon:
        return {"La nuit approche", "La nuit tombe dans un quart d'heure, à " +
                                        momentClockText(dayMoment(AlertMoment::Nightfall, optionPiston)) + "."};
    case AlertMoment::Nightfall:
        return {"La nuit tombe", "Il fait nuit, la horde approche..."};
    case AlertMoment::Daybreak:
        return {"Le jour se lève", "La nuit est finie."};
    case AlertMoment::SearchOver:
        break;
    }
    return {"Fouille terminée", "Votre fouille automatique est terminée."};
}
