// What the player does to the window besides closing it: presses and the typed search time.
// Input keeps its own record and says what a press or a key means; the caller carries it out.
#pragma once

#include "clock/time_of_day.h"
#include "ui/options.h"
#include "ui/player_fields.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class PanelMode { Collapsed = 0, Settings = 1, City = 2 };

struct InputState {
    bool clickLatch = false;
    bool editMode = false;
    std::string typedText;  // at most 9 characters, colons included
    std::string caretText = " ";  // blinks while editing; the window places it after the text
    int64_t entryPhase = 0;       // the blink step at which the entry began
    int refusalSteps = 0;  // the box says the last entry was refused, for this many more blink steps
    Options options;
    // How wide each option's label was drawn: a press on the label switches the option too.
    std::array<int, kOptionCount> optionLabelWidths{};
    PanelMode panelMode = PanelMode::Collapsed;
    // The settings page's field being typed into, by its row of kPlayerFields; -1 for none.
    int fieldEditing = -1;
    std::string fieldText;  // what the player typed or pasted there, not yet saved
    bool fieldCaret = false;  // the field's caret, blinking as the search box's does
    // The city panel's list as last drawn, so that a press on a name finds it: every citizen (the
    // columns split on it) and the names that have a line.
    int citizenCount = 0;
    int citizenNames = 0;
};

enum class ActionKind {
    StartEntry,      // the search box takes typed keys
    EndEntry,        // the entry is over, applied or not
    ApplyTypedTime,  // arm the search at now plus duration
    RefuseTypedTime,  // an entry the clock cannot use: the box says so, the countdown goes on
    RearmSearch,     // the reset button
    RefreshFeed,     // a press in the city panel
    SwitchPanel,     // panelMode changed: the window is made anew at its width
    ToggleOption,    // an option's lamp was pressed: the option changed
    StartFieldEdit,  // a field of the settings page takes typed keys (row)
    PasteSelection,  // the desktop's clipboard is asked for, into the field being typed
    SaveField,       // Enter on a field whose value may be kept (row, text)
    RefuseField,     // Enter on a value the field cannot keep (row, status says why)
    CancelField,     // Escape, or a press elsewhere: the field keeps its saved value (row)
    MarkCitizen,     // a press on a citizen's name in the city panel (row: its place in the list)
};

struct InputAction {
    InputAction(ActionKind what, TimeOfDay forDuration = {}, Option forOption = {})
        : kind(what), duration(forDuration), option(forOption) {}
    ActionKind kind;
    TimeOfDay duration{};  // for ApplyTypedTime
    Option option{};       // for ToggleOption
    int row = -1;          // the field, or the citizen
    std::string text;      // for SaveField
    FieldStatus status = FieldStatus::Quiet;  // for RefuseField
};
using InputActions = std::vector<InputAction>;

// A left press at (x, y), over the zones of the layout table.
InputActions handlePress(InputState& input, int x, int y);

// A middle press at (x, y): on a field of the settings page, the field takes the desktop's
// clipboard as Ctrl+V gives it.
InputActions handleMiddlePress(InputState& input, int x, int y);

// One key press of the typed entry, applied once, when it is polled. Only digits enter the box
// (the colons come by themselves); other keys but Return, Escape and Backspace are ignored. In a
// field of the settings page any printable character is typed (its Unicode translation), Ctrl+V
// pastes, Return saves, Escape cancels.
InputActions handleEditKey(InputState& input, const SDL_keysym& key);

// Text the desktop's clipboard gave, added to the field being typed: its outer blanks and line ends
// left out.
void pasteIntoField(InputState& input, const std::string& text);

// An entry the clock can arm as the box shows it: HH:MM:S or HH:MM:SS, minutes and seconds
// below 60.
bool typedTimeUsable(const std::string& typedText);

// The Tick's part of the entry: the caret blinks, shown at every other blink step from the one the
// entry began at, hidden at that one.
void blinkCaret(InputState& input, int64_t phase);

// The width of the window for a panel mode.
Sint16 windowWidthFor(PanelMode mode);
