#include "city/refresh_outcome.h"

#include "city/panel_words.h"
#include "clock/time_of_day.h"

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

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

void noteClockDifference(GameClockNote& note, const std::optional<long>& machineClockAhead) {
    note.shown.clear();
    if (!machineClockAhead) {
        return;
    }
    if (*machineClockAhead <= kClockDifferenceSaid && *machineClockAhead >= -kClockDifferenceSaid) {
        note.said.clear();
        return;
    }
    const std::string line = clockDifferenceLine(*machineClockAhead);
    if (line != note.said) {
        note.said = line;
        note.shown = line;
    }
}
