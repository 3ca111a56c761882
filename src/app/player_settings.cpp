/*
 * Carries out what the settings page and the citizens' list ask: a value is saved to the field's
 * own file in the player's folder, a clipboard paste is collected into the field being edited, and
 * a clicked citizen becomes or stops being the player's pseudo. Each save goes through savedField,
 * and only a Saved result leads to afterSave, which reads every field file back so that the page
 * shows what the disk holds. The outcome is kept in the page's status and status row. A paste is
 * asked for once, and tendFieldPaste then collects the answer on each pass until it comes.
 */
#include "app/player_settings.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "base/whole_file.h"
#include "city/feed_address.h"
#include "player/file_reading.h"
#include "clock/countdowns.h"

#include <sys/stat.h>

namespace {

// Checks are made in this order: with no player folder nothing is tried; a server address is
// refused before any write; a failed write is reported apart from a refused value. An empty server
// value skips the address check, so the player can clear it.
FieldStatus savedField(AppState& state, std::size_t row, const std::string& value) {
    const PlayerFieldRow& field = kPlayerFields[row];
    if (state.playerFolder.empty()) {
        return FieldStatus::NoFolder;
    }
    if (field.field == PlayerField::Server && !value.empty() && !feedAddressAccepted(value)) {
        return FieldStatus::AddressRefused;
    }
    if (!writePlayerField(fieldPath(state, field.field), field, value)) {
        return FieldStatus::NotWritten;
    }
    return FieldStatus::Saved;
}

// The town is read again: who the player is among the citizens follows the pseudo.
void readTownAgain(CityState& city) {
    // Both the stamp of the last reading and the stamp of the reading asked for are reset, so
    // neither still stands for the file as it is.
    city.feedStamp = FeedStamp{};
    city.feedStampAsked = FeedStamp{};
}

// Every field is read back from disk, not only the saved one, and the key flag and player name are
// refreshed with them.
void afterSave(AppState& state, PlayerField field) {
    readPlayerFields(state);
    if (field == PlayerField::Pseudo) {
        readTownAgain(state.city);
    }
}

void setStatus(AppState& state, FieldStatus status, int row) {
    state.settingsPage.status = status;
    state.settingsPage.statusRow = row;
}

// A click on a name marks it as the player's; a click on the marked one unmarks it.
void markCitizen(AppState& state, int index) {
    const TownFacts& town = state.city.town;
    // A bad index or a citizen with no name does nothing at all, not even the click sound.
    if (index < 0 || static_cast<std::size_t>(index) >= town.citizens.size() || !town.citizens[index].name) {
        return;
    }
    const std::string& name = *town.citizens[index].name;
    // Clicking the name already marked gives an empty value, which writePlayerField writes as an
    // empty file; clicking any other name writes that name.
    const std::string value = state.city.playerName == name ? std::string() : name;
    const std::size_t row = static_cast<std::size_t>(PlayerField::Pseudo);
    const FieldStatus status = savedField(state, row, value);
    setStatus(state, status, static_cast<int>(row));
    if (status == FieldStatus::Saved) {
        afterSave(state, PlayerField::Pseudo);
    }
    // The click is heard whether or not the save worked; the status row tells which.
    playSample(state.sounds, SoundId::Click);
}

}  // namespace

std::string fieldPath(const AppState& state, PlayerField field) {
    if (state.playerFolder.empty()) {
        return "";
    }
    // With an empty folder the path is empty, which writePlayerField takes as a failure and
    // readPlayerFields as an empty value.
    return state.playerFolder + "/" + playerFieldRow(field).fileName;
}

bool writePlayerField(const std::string& path, const PlayerFieldRow& row, const std::string& value) {
    // One line, as a player writing the file by hand would leave it; an empty value empties it.
    return !path.empty() && replaceFileWhole(path, value.empty() ? value : value + "\n", row.mode);
}

void readPlayerFields(AppState& state) {
    for (std::size_t row = 0; row < kPlayerFieldCount; ++row) {
        const std::string path = fieldPath(state, kPlayerFields[row].field);
        // saved follows the row order of kPlayerFields; a field with no path is shown empty.
        state.settingsPage.saved[row] = path.empty() ? std::string() : readPlayerName(path);
    }
    state.city.keySet = apiKeyPresent(state.city.paths.key);
    state.city.playerName = readPlayerName(state.city.paths.pseudo);
}

void carryOutFieldAction(AppState& state, const InputAction& action) {
    switch (action.kind) {
    case ActionKind::StartFieldEdit: {
        const PlayerFieldRow& field = kPlayerFields[static_cast<std::size_t>(action.row)];
        // A key is typed or pasted anew, never shown; the other values are edited from what they are.
        if (!field.masked) {
            state.input.fieldText = state.settingsPage.saved[static_cast<std::size_t>(action.row)];
        }
        // The cursor's blink is counted from the moment editing starts.
        state.input.entryPhase = clockNowMs(state.clock) / kBlinkPhaseMs;
        // The field takes what the keyboard types, accents included, not only the keys' symbols.
        SDL_EnableUNICODE(1);
        setStatus(state, FieldStatus::Editing, action.row);
        break;
    }
    case ActionKind::PasteSelection:
        // The answer is tried at once, so a clipboard that answers straight away fills the field
        // in this same pass; otherwise the status stays Pasting.
        askForPaste(state.clipboard, clockNowMs(state.clock));
        setStatus(state, FieldStatus::Pasting, state.input.fieldEditing);
        tendFieldPaste(state);
        break;
    case ActionKind::SaveField: {
        // Any paste under way is dropped, so that a late clipboard answer does not land in a field
        // already saved.
        state.clipboard.stage = PasteStage::Idle;
        const std::size_t row = static_cast<std::size_t>(action.row);
        const FieldStatus status = savedField(state, row, action.text);
        setStatus(state, status, action.row);
        if (status == FieldStatus::Saved) {
            afterSave(state, kPlayerFields[row].field);
        } else if (status == FieldStatus::AddressRefused) {
            // Back in the box, for the player to mend, as any refused value stays.
            state.input.fieldEditing = action.row;
            state.input.fieldText = action.text;
        }
        playSample(state.sounds, SoundId::Click);
        break;
    }
    case ActionKind::RefuseField:
        // The reason for the refusal comes with the action itself.
        setStatus(state, action.status, action.row);
        break;
    case ActionKind::CancelField:
        // Cancelling also drops a paste under way.
        state.clipboard.stage = PasteStage::Idle;
        setStatus(state, FieldStatus::Cancelled, action.row);
        break;
    case ActionKind::MarkCitizen:
        markCitizen(state, action.row);
        break;
    default:
        break;
    }
}

// Runs on every pass: if no paste is under way nothing happens, and while the clipboard is still
// silent the status stays Pasting.
void tendFieldPaste(AppState& state) {
    if (state.clipboard.stage == PasteStage::Idle) {
        return;
    }
    const PasteResult result = tendPaste(state.clipboard, clockNowMs(state.clock));
    if (result.outcome == PasteOutcome::Waiting) {
        return;
    }
    // The answer has already been taken from the clipboard; if the edit ended in the meantime it
    // is thrown away.
    if (state.input.fieldEditing < 0) {
        return;
    }
    if (result.outcome == PasteOutcome::Text) {
        pasteIntoField(state.input, result.text);
        setStatus(state, FieldStatus::Editing, state.input.fieldEditing);
    } else {
        // Every outcome other than text, an empty clipboard included, is reported as an empty
        // paste.
        setStatus(state, FieldStatus::PasteEmpty, state.input.fieldEditing);
    }
}
