// The settings page's effects: the player's files read for the page, a field saved to its file, the
// desktop's clipboard taken into a field, and a citizen of the list marked as the player.
#pragma once

#include "ui/input.h"

#include <string>

struct AppState;

// Where a field's file is in the player's folder; empty when there is no folder.
std::string fieldPath(const AppState& state, PlayerField field);

// Each field's value as its file holds it now, for the page; and whether a key is set, for the panel.
void readPlayerFields(AppState& state);

// The actions of the settings page and of the citizens' list (see ActionKind).
void carryOutFieldAction(AppState& state, const InputAction& action);

// At each pass: the clipboard's answer taken, when a paste is under way.
void tendFieldPaste(AppState& state);

// The value written to the field's file, whole, with the row's mode; false when it could not be.
bool writePlayerField(const std::string& path, const PlayerFieldRow& row, const std::string& value);
