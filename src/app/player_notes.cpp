#include "app/player_notes.h"

#include "app/app_state.h"

std::string playerNoteText(PlayerNote note, const std::string& settingsShown) {
    switch (note) {
    case PlayerNote::Silent:
        return "Pas de son\u00a0: aucune sortie audio ne s'ouvre. L'horloge continue sans son et "
               "réessaie à chaque alerte\u00a0; vérifiez le son de votre bureau.";
    case PlayerNote::NoNotifications:
        return "Notifications du bureau indisponibles\u00a0: les alertes sonnent, sans message. "
               "Éteignez la lampe «\u00a0Notifications du bureau\u00a0» pour ne plus essayer.";
    case PlayerNote::SettingsNotSaved:
        break;
    }
    return "Options non enregistrées dans " + settingsShown +
           "\u00a0: vérifiez que ce dossier existe et n'est pas en lecture seule.";
}

void tellPlayerNotes(AppState& state) {
    auto tell = [&](bool& untold, PlayerNote note) {
        if (untold) {
            untold = false;
            showNote(state.window, state.fonts, playerNoteText(note, state.settingsShown), state.now);
        }
    };
    tell(state.sounds.silenceUntold, PlayerNote::Silent);
    tell(state.notifier.unavailableUntold, PlayerNote::NoNotifications);
    tell(state.settingsNotSavedUntold, PlayerNote::SettingsNotSaved);
}
