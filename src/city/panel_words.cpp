#include "city/panel_words.h"

#include "clock/time_of_day.h"

#include <optional>
#include <string>

namespace {

// What a text the feed left out shows as.
const char* const kAbsentText = "?";

std::string shown(const std::optional<std::string>& text) {
    return text ? *text : kAbsentText;
}

// French agreement: 0 and 1 take the singular, from 2 on the plural, below zero likewise by size.
std::string counted(int32_t count, const char* singular, const char* plural) {
    const bool one = count > -2 && count < 2;
    return std::to_string(count) + " " + (one ? singular : plural);
}

// The total comes as text: only a plain 0 or 1, signed or not, takes the singular.
bool singularText(const std::string& text) {
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() == sign + 1 && (text[sign] == '0' || text[sign] == '1');
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string formatted2(long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A file of the player's folder, named as the key is.
std::string besideKey(const std::string& keyShown, const char* name) {
    const std::size_t slash = keyShown.find_last_of('/');
    return slash == std::string::npos ? name : keyShown.substr(0, slash + 1) + name;
}

// An estimate's range in the game's words: "41 à 58".
std::string estimateRange(const AttackEstimate& estimate) {
    return std::to_string(estimate.min) + " à " + std::to_string(estimate.max);
}

// What the town's defence means against tonight's estimate, for those who do not see its colour.
const char* dangerWords(Danger danger) {
    switch (danger) {
    case Danger::Safe:
        return "ville à l'abri";
    case Danger::AtRisk:
        return "ville en danger";
    case Danger::Overrun:
        break;
    }
    return "ville débordée";
}

void fillWatchtowerLines(TownLines& lines, const TownFacts& town) {
    if (!town.estimatesRead) {
        return;
    }
    if (!town.tonight) {
        lines.watchtowerLines.push_back({"Pas d'estimation de la tour de guet", "", "", std::nullopt});
        return;
    }
    const AttackEstimate& tonight = *town.tonight;
    const Danger danger = dangerOf(town.defencePoints, tonight);
    lines.watchtowerLines.push_back({"Attaque estimée : ", estimateRange(tonight), " zombies", danger});
    std::string meaning = dangerWords(danger);
    if (tonight.maxed) {
        lines.watchtowerLines.push_back({"Estimation sûre : ", meaning, "", danger});
    } else {
        meaning[0] = 'V';  // alone on its line, "ville …" begins it
        lines.watchtowerLines.push_back({"", meaning, "", danger});
    }
    // Tomorrow's defence is not yet built: its figures are only told.
    if (town.tomorrow) {
        lines.watchtowerLines.push_back({"Demain : ", estimateRange(*town.tomorrow),
                                         town.tomorrow->maxed ? " zombies (sûre)" : " zombies", std::nullopt});
    }
}

// The words of the codes the servers are known to send, as a piece of a sentence (lower-case,
// without a full stop); none for any other code.
std::optional<std::string> knownFeedError(const std::string& code, const std::string& keyShown) {
    // The codes real feeds carry; the attack's comes every night, just when players look.
    if (code == "not_in_game") {
        return "vous n'êtes pas en ville";
    }
    if (code == "horde_attacking") {
        return "la horde attaque, les données reviendront après 00:40";
    }
    if (code == "invalid_keys") {
        return "clé refusée par le serveur, vérifiez " + keyShown;
    }
    // MyHordes' own codes.
    if (code == "user_not_found") {
        return "clé inconnue du serveur, vérifiez " + keyShown;
    }
    if (code == "missing_key") {
        return "aucune clé reçue par le serveur, vérifiez " + keyShown;
    }
    if (code == "disabled_feed") {
        return "votre ville a fermé son flux et le serveur ne donne plus ses données";
    }
    if (code == "rate_limit_reached") {
        return "trop de demandes, le serveur n'en accepte plus pour l'instant";
    }
    if (code == "only_available_to_secure_request") {
        // The application key lies beside the player's own.
        return "clé d'application refusée, vérifiez " + besideKey(keyShown, "appkey.txt");
    }
    if (code == "version_check" || code == "xml_not_found") {
        return "le serveur ne fournit pas les données pour l'instant, réessayez plus tard";
    }
    return std::nullopt;
}

void fillTownLines(TownLines& lines, const TownFacts& town) {
    lines.titleLine = shown(town.town);
    lines.titleNameEnd = lines.titleLine.size();
    lines.titleLine += " (Jour " + shown(town.day) + ")";
    lines.dateLine = "Date : " + shown(town.dateTime);
    if (town.ownerPlace == OwnerPlace::Outside) {
        lines.ownerLine = "Vous êtes dehors\u00a0!";
    } else if (town.ownerPlace == OwnerPlace::InTown) {
        lines.ownerLine = "Vous êtes en ville";
    }
    lines.gateLine = town.gateOpen ? "La porte est ouverte" : "La porte est fermée";
    // Open at midnight, the gate leaves the defence at nothing: where the panel weighs the defence
    // against tonight's attack, an open gate says so, without alarm, since it stands open all day.
    if (town.gateOpen && town.tonight) {
        lines.gateLine = "Porte ouverte, à fermer avant minuit";
    }

    lines.waterHeading = "Nos réserves d'eau :";
    lines.waterLine = "- " + counted(town.water, "ration", "rations") + " d'eau";
    lines.jerrycanLine = "- " + counted(town.jerrycans, "jerrycan", "jerrycans");

    const std::string total = shown(town.defenceTotal);
    lines.defenceTotalLine = "Nous avons " + total + (singularText(total) ? " point" : " points") + " de défense :";
    lines.defenceLines[0] = "- Chantiers & évolutions : " + counted(town.buildingsDefence, "point", "points");
    lines.defenceLines[1] = "- Objets de défense : " + counted(town.itemsDefence, "point", "points");
    lines.defenceLines[2] = "- Défenses personnelles : " + counted(town.personalDefence, "point", "points");
    fillWatchtowerLines(lines, town);

    lines.bankHeading = "Contenu de la banque :";
    lines.bankLines[0] = "- Regain de PA : " + counted(town.foodItems, "objet", "objets");
    lines.bankLines[1] = "- Objets de défense : " + counted(town.defenceItems, "objet", "objets");
    lines.bankLines[2] = "- Armes : " + counted(town.weapons, "objet", "objets");
    lines.bankLines[3] = "- Ressources basiques : " + counted(town.basicResources, "objet", "objets");
    lines.bankLines[4] = "- Ressources rares : " + counted(town.rareResources, "objet", "objets");

    lines.citizensLine = counted(town.citizenCount, "citoyen", "citoyens") + " en vie :";
    lines.citizenLines.reserve(town.citizens.size());
    for (const Citizen& citizen : town.citizens) {
        lines.citizenLines.push_back("- " + shown(citizen.name));
    }
}

}  // namespace

TownLines townLines(const TownFacts& town, const std::string& keyShown, bool keySet) {
    TownLines lines;
    lines.refreshLabel = "[Actualiser les données]";
    switch (town.status) {
    case TownStatus::Ready:
        fillTownLines(lines, town);
        break;
    case TownStatus::NoFeed:
        if (!keySet) {
            lines.messageLines = {
                "Pour voir votre ville, collez votre «\u00a0ID externe pour les apps\u00a0» dans les réglages "
                "de l'horloge\u00a0: la flèche du bas, à gauche.",
                "Sur MyHordes, il se trouve dans Âme > Réglages,",
                "section «\u00a0Applications externes\u00a0». Puis cliquez ici."};
            break;
        }
        lines.messageLines = {"Cliquez ici pour afficher les informations relatives à votre ville.",
                              "Pensez à paramétrer votre pare-feu de façon",
                              "à autoriser le programme à accéder à internet."};
        break;
    case TownStatus::FeedError:
        lines.messageLines[0] = feedErrorMessage(town.errorCode, keyShown);
        lines.messageLines[1] = "Cliquez ici pour actualiser les données...";
        break;
    }
    return lines;
}

std::string feedErrorReason(const std::string& code, const std::string& keyShown) {
    if (std::optional<std::string> known = knownFeedError(code, keyShown)) {
        return *known;
    }
    return "le serveur répond «\u00a0" + code + "\u00a0», réessayez plus tard";
}

std::string feedErrorMessage(const std::string& code, const std::string& keyShown) {
    if (code == "not_in_game") {
        return "Impossible d'afficher les données car vous n'êtes pas en ville.";
    }
    std::optional<std::string> sentence = knownFeedError(code, keyShown);
    if (!sentence) {
        return "Erreur dans la récupération des données : " + code + ".";
    }
    // A reason begins with a plain lower-case letter: the line says the same words as a sentence.
    (*sentence)[0] = static_cast<char>((*sentence)[0] - 'a' + 'A');
    return *sentence + ".";
}

std::string clockDifferenceLine(const ClockDifference& difference) {
    std::string amount;
    if (difference.days > 0) {
        amount = std::to_string(difference.days) + (difference.days == 1 ? "\u00a0jour" : "\u00a0jours");
    } else if (difference.minutes < 60) {
        amount = std::to_string(difference.minutes) + "\u00a0min";
    } else {
        const long rest = difference.minutes % 60;
        amount = std::to_string(difference.minutes / 60) + "\u00a0h" + (rest == 0 ? "" : "\u00a0" + formatted2(rest));
    }
    return std::string("L'horloge de cet ordinateur ") + (difference.behind ? "retarde" : "avance") + " de " +
           amount + " sur celle du jeu";
}

std::string clockDifferenceLine(long machineAheadSeconds) {
    return clockDifferenceLine(clockDifferenceOf(machineAheadSeconds));
}

std::string refreshingLine() {
    return "[Actualisation en cours…]";
}

std::string refreshFailureLine(const std::string& reason) {
    return "[Échec de l'actualisation : " + reason + "]";
}

std::string refreshHeldLine(const std::string& reason) {
    return "[Pas encore : " + reason + "]";
}

// Each says what happened and what the player can do; U+00A0 keeps a number with its unit and a
// sign with the word before it.
std::string refreshOutcomeText(const RefreshOutcome& outcome, const std::string& keyShown) {
    switch (outcome.result) {
    case RefreshResult::Done:
        return "";
    case RefreshResult::BadAddress:
        return "adresse du serveur invalide dans feed_address.txt";
    case RefreshResult::AddressNotAFile:
        // The address file sits beside the key.
        return folderOf(keyShown) + "/feed_address.txt n'est pas un fichier, supprimez-le";
    case RefreshResult::NoKey:
        // Where the key comes from, named as the game's site names it, and where it goes; short
        // enough to stand whole over a town.
        return "collez la «\u00a0clé d'API\u00a0» (réglages du jeu) dans " + keyShown;
    case RefreshResult::UnreadableKey:
        return "clé illisible";
    case RefreshResult::UnreadableAppKey:
        return "clé d'application illisible";
    case RefreshResult::FolderMissing:
        return "dossier " + folderOf(keyShown) + " absent, libérez sa place puis relancez";
    case RefreshResult::FolderReadOnly:
        return "dossier " + folderOf(keyShown) + " en lecture seule, rendez-le modifiable";
    case RefreshResult::FolderUnwritable:
        return "impossible d'écrire dans le dossier " + folderOf(keyShown);
    case RefreshResult::Unreachable:
        return "serveur injoignable, vérifiez votre connexion puis réessayez";
    case RefreshResult::TimedOut:
        return "le serveur ne répond pas, réessayez plus tard";
    case RefreshResult::TooLarge:
        return "réponse trop grande, réessayez plus tard";
    case RefreshResult::NetworkError:
        return "erreur réseau, réessayez plus tard";
    case RefreshResult::Certificate:
        return "certificat du serveur refusé";
    case RefreshResult::HelperFailed:
        return "échec de l'actualisation, réessayez plus tard";
    case RefreshResult::Interrupted:
        return "actualisation interrompue";
    case RefreshResult::TooManyRequests:
        return "trop de demandes";
    case RefreshResult::Unavailable:
        return "serveur indisponible";
    case RefreshResult::HttpError: {
        const std::string code = "HTTP\u00a0" + std::to_string(outcome.httpStatus);
        return outcome.httpStatus >= 500 ? "erreur du serveur (" + code + "), réessayez plus tard" : "erreur " + code;
    }
    case RefreshResult::EmptyAnswer:
        return "réponse vide du serveur, réessayez plus tard";
    case RefreshResult::Unexpected:
        return "réponse inattendue du serveur, réessayez plus tard";
    case RefreshResult::Entities:
        // A piece of the bracket's sentence takes no colon of its own.
        return "réponse refusée (entités XML)";
    case RefreshResult::ServerError:
        return feedErrorReason(outcome.serverCode, keyShown);
    }
    return "";
}

std::string pausedFailure(const std::string& reason, time_t notBefore, time_t now) {
    // Shown to the minute, never earlier than the instant itself.
    const std::tm until = localTime(notBefore + 59);
    const std::tm today = localTime(now);
    const bool sameDay = until.tm_yday == today.tm_yday && until.tm_year == today.tm_year;
    return reason + "\u00a0; prochaine demande à " + (sameDay ? "" : "demain ") +
           formatTwoDigits(until.tm_hour) + ":" + formatTwoDigits(until.tm_min);
}

std::string heldRequestText(const RequestDecision& decision, time_t now) {
    switch (decision.verdict) {
    case RequestVerdict::Send:
        return "";
    case RequestVerdict::JustAsked:
        return "actualisée il y a " + std::to_string(now - decision.lastRequest) + "\u00a0s, réessayez dans " +
               std::to_string(decision.possibleAt - now) + "\u00a0s";
    case RequestVerdict::ServerPause:
        return pausedFailure("le serveur a demandé d'attendre", decision.possibleAt, now);
    case RequestVerdict::WindowFull:
        return pausedFailure(std::to_string(kRequestsPerWindow) + "\u00a0demandes dans l'heure", decision.possibleAt, now);
    case RequestVerdict::Attack:
        return pausedFailure("la horde attaque", decision.possibleAt, now);
    }
    return "";
}

std::string refreshEndText(const RefreshEnd& end, const std::string& keyShown) {
    const std::string reason = refreshOutcomeText(end.outcome, keyShown);
    return end.pausedUntil ? pausedFailure(reason, *end.pausedUntil, end.at) : reason;
}

std::string refreshNoteLine(const HeldRequest& held, const RefreshEnd& end, const std::string& keyShown) {
    if (held.decision.verdict != RequestVerdict::Send) {
        return refreshHeldLine(heldRequestText(held.decision, held.at));
    }
    const std::string reason = refreshEndText(end, keyShown);
    return reason.empty() ? "" : refreshFailureLine(reason);
}
