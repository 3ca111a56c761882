#include "app/actions.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/player_settings.h"
#include "app/refresh.h"
#include "app/startup.h"
#include "city/feed_files.h"
#include "clock/countdowns.h"

namespace {

void carryOut(AppState& state, const InputAction& action) {
    switch (action.kind) {
    case ActionKind::StartEntry:
        state.input.entryPhase = clockNowMs(state.clock) / kBlinkPhaseMs;
        paintSearchBox(state.window, true);
        break;
    case ActionKind::EndEntry:
        paintSearchBox(state.window, false);
        break;
    case ActionKind::ApplyTypedTime:
        armSearchTarget(state.clockState, state.now, action.duration);
        break;
    case ActionKind::RefuseTypedTime:
        break;  // the box says so at the next Ticks (ui/main_window), the countdown goes on
    case ActionKind::RearmSearch:
        rearmSearchTarget(state.clockState, state.now, state.input.options[Option::Fouineur]);
        playSample(state.sounds, SoundId::Click);
        break;
    case ActionKind::RefreshFeed:
        // The download runs on the worker; its outcome comes back, with the click, at a Tick.
        pressRefresh(state);
        break;
    case ActionKind::SwitchPanel:
        if (state.input.panelMode == PanelMode::Settings) {
            // A file edited by hand while the clock runs shows as it is now.
            readPlayerFields(state);
        }
        if (!reopenWindow(state)) {
            return;  // no window left: the loop stops
        }
        playSample(state.sounds, SoundId::Click);
        if (state.input.panelMode == PanelMode::City) {
            notePanelOpening(state);  // an old town is fetched as the panel opens
        }
        break;
    case ActionKind::ToggleOption:
        // The other options are read where they matter: the alerts and the notifications.
        if (action.option == Option::Fouineur) {
            rearmSearchTarget(state.clockState, state.now, state.input.options[Option::Fouineur]);
        }
        showLamp(state.window, action.option, state.input.options[action.option]);
        playSample(state.sounds, SoundId::Click);
        break;
    case ActionKind::StartFieldEdit:
    case ActionKind::PasteSelection:
    case ActionKind::SaveField:
    case ActionKind::RefuseField:
    case ActionKind::CancelField:
    case ActionKind::MarkCitizen:
        carryOutFieldAction(state, action);
        break;
    }
}

// What the settings file keeps: the options, which panel is open and the search's end.
bool changesSettings(ActionKind kind) {
    switch (kind) {
    case ActionKind::ApplyTypedTime:
    case ActionKind::RearmSearch:
    case ActionKind::SwitchPanel:
    case ActionKind::ToggleOption:
        return true;
    default:
        return false;
    }
}

}  // namespace

void carryOut(AppState& state, const InputActions& actions) {
    bool settingsChanged = false;
    for (const InputAction& action : actions) {
        carryOut(state, action);
        settingsChanged = settingsChanged || changesSettings(action.kind);
    }
    if (settingsChanged) {
        saveSettingsOf(state);
    }
}
