#include "app/player_notes.h"

#include "app/app_state.h"
#include "clock/time_of_day.h"
#include "clock/wall_clock.h"
#include "ui/notices.h"

namespace {

// Whether the notifications are missing is known only once the bus or the service answered; an
// alert waits this long for it to be known before it is given up as noticed.
constexpr time_t kAlertDecidedWithin = 60;

}  // namespace

std::string playerNoteText(PlayerNote note, const std::string& settingsShown) {
    switch (note) {
    case PlayerNote::Silent:
        return "Pas de son\u00a0: aucune sortie audio ne s'ouvre. L'horloge continue sans son et "
               "réessaie à chaque alerte\u00a0; vérifiez le son de votre bureau.";
    case PlayerNote::NoNotifications:
        return "Notifications du bureau indisponibles\u00a0: les alertes sonnent, sans message. "
               "Éteignez la lampe «\u00a0Notifications du bureau\u00a0» pour ne plus essayer.";
    case PlayerNote::Unheard:
        return "Ni son ni notifications du bureau\u00a0: chaque alerte s'écrit ici, en bas de la fenêtre.";
    case PlayerNote::WindowKept:
        return "La fenêtre n'a pu changer de largeur\u00a0: l'horloge garde celle qu'elle avait.";
    case PlayerNote::SettingsNotSaved:
        break;
    }
    return "Options non enregistrées dans " + settingsShown +
           "\u00a0: vérifiez que ce dossier existe et n'est pas en lecture seule.";
}

std::string alertSeenText(AlertMoment moment, time_t rangAt) {
    const std::tm local = localTime(rangAt);
    const std::string at = formatTwoDigits(local.tm_hour) + ":" + formatTwoDigits(local.tm_min) + " — ";
    return at + alertSeenWords(moment);
}

bool alertUnnoticed(bool soundSilent, bool notificationsOn, bool noticesMissing) {
    return soundSilent && (!notificationsOn || noticesMissing);
}

void tellPlayerNotes(AppState& state) {
    const bool unheard = alertUnnoticed(state.sounds.silent, state.input.options[Option::Notifications],
                                        noticesAbsent(state.notifier, state.now));
    std::string told;
    auto tell = [&](bool& untold, PlayerNote note) {
        if (untold) {
            untold = false;
            told = playerNoteText(note, state.settingsShown);
            showNote(state.window, state.fonts, told, state.now);
        }
    };
    tell(state.sounds.silenceUntold, PlayerNote::Silent);
    // Only what the clock does: alerts that sound when a device plays them, written here when not.
    tell(state.notifier.unavailableUntold, state.sounds.silent ? PlayerNote::Unheard : PlayerNote::NoNotifications);
    tell(state.settingsNotSavedUntold, PlayerNote::SettingsNotSaved);
    tell(state.windowKeptUntold, PlayerNote::WindowKept);
    if (state.alertToSee.empty()) {
        return;
    }
    if (state.now < state.alertRangAt || state.now - state.alertRangAt > kAlertDecidedWithin) {
        state.alertToSee.clear();
        return;
    }
    if (unheard) {
        // A note said in this same pass would be hidden at once: it stands after the alert.
        showNote(state.window, state.fonts, told.empty() ? state.alertToSee : state.alertToSee + " " + told, state.now);
        state.alertToSee.clear();
    }
}
