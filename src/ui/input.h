// What the player does to the window besides closing it: presses and the typed search time.
// Input keeps its own record and says what a press or a key means; the caller carries it out.
#pragma once

#include "clock/time_of_day.h"
#include "ui/options.h"

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

enum class PanelMode { Collapsed = 0, Spare = 1, City = 2 };

struct InputState {
    bool clickLatch = false;
    bool editMode = false;
    std::string typedText;  // at most 9 characters, colons included
    std::string caretText = " ";  // blinks while editing; the window places it after the text
    int refusalTicks = 0;  // the box says the last entry was refused, for this many more Ticks
    Options options;
    // How wide each option's label was drawn: a press on the label switches the option too.
    std::array<int, kOptionCount> optionLabelWidths{};
    PanelMode panelMode = PanelMode::Collapsed;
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
};

struct InputAction {
    ActionKind kind;
    TimeOfDay duration{};  // for ApplyTypedTime
    Option option{};       // for ToggleOption
};
using InputActions = std::vector<InputAction>;

// A left press at (x, y), over the zones of the layout table.
InputActions handlePress(InputState& input, int x, int y);

// One key press of the typed entry, applied once, when it is polled. Only digits enter the box
// (the colons come by themselves); other keys but Return, Escape and Backspace are ignored.
InputActions handleEditKey(InputState& input, const SDL_keysym& key);

// An entry the clock can arm as the box shows it: HH:MM:S or HH:MM:SS, minutes and seconds
// below 60.
bool typedTimeUsable(const std::string& typedText);

// The Tick's part of the entry: the caret blinks.
void blinkCaret(InputState& input);

// The width of the window for a panel mode.
Sint16 windowWidthFor(PanelMode mode);
