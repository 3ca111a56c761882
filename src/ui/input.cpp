#include "ui/input.h"

#include "ui/layout.h"

namespace {

constexpr size_t kMaxTypedLength = 9;
// The colons of HH:MM:SS come by themselves, after the 2nd and the 5th character.
constexpr size_t kFirstColonAt = 2;
constexpr size_t kSecondColonAt = 5;
// Fewer characters than HH:MM:S cannot be a search time.
constexpr size_t kShortestApplied = 7;
// Two seconds of Ticks: long enough to be read, short enough not to hide the countdown.
constexpr int kRefusalTicks = 8;

void endEntry(InputState& input, bool apply, InputActions& actions) {
    if (apply && typedTimeUsable(input.typedText)) {
        actions.push_back({ActionKind::ApplyTypedTime, parseTimeOfDay(input.typedText, ":")});
    } else if (apply && !input.typedText.empty()) {
        input.refusalTicks = kRefusalTicks;
        actions.push_back({ActionKind::RefuseTypedTime});
    }
    actions.push_back({ActionKind::EndEntry});
    input.editMode = false;
    input.caretText = " ";
    input.typedText.clear();
}

// The upper arrow opens and closes the city panel, the lower one the spare area; going from one
// open area to the other keeps the wide window.
void switchPanel(InputState& input, bool upperArrow, InputActions& actions) {
    const PanelMode opened = upperArrow ? PanelMode::City : PanelMode::Spare;
    input.panelMode = input.panelMode == opened ? PanelMode::Collapsed : opened;
    // The window is made anew even when the width stays, so the next Tick paints a clean window.
    actions.push_back({ActionKind::SwitchPanel});
}

// A press on an option's lamp, or on its label at the lamp's height, switches the option.
void toggleOptions(int x, int y, InputState& input, InputActions& actions) {
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        SDL_Rect labelZone = lampZoneOfRow(row);
        labelZone.x = static_cast<Sint16>(optionLabelOfRow(row).x);
        labelZone.w = static_cast<Uint16>(input.optionLabelWidths[row]);
        if (insideStrictly(lampZoneOfRow(row), x, y) || insideStrictly(labelZone, x, y)) {
            input.options.on[row] = !input.options.on[row];
            actions.push_back({ActionKind::ToggleOption, {}, kOptionRows[row].option});
        }
    }
}

// The digit a key stands for, or 0 for any other key. The key symbol is read rather than its
// Unicode translation, so shift does not turn a digit into another sign.
char typedDigit(SDLKey sym) {
    if (sym >= SDLK_KP0 && sym <= SDLK_KP9) {
        return static_cast<char>('0' + (sym - SDLK_KP0));
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        return static_cast<char>(sym);
    }
    return 0;
}

// Each typed character takes the colon that came after it along.
void eraseLastTyped(InputState& input) {
    std::string& text = input.typedText;
    if (text.empty()) {
        return;
    }
    const bool endsWithColon = text.size() == kFirstColonAt + 1 || text.size() == kSecondColonAt + 1;
    text.resize(text.size() - (endsWithColon ? 2 : 1));
}

void appendTyped(InputState& input, char character) {
    std::string& text = input.typedText;
    if (text.size() >= kMaxTypedLength) {
        return;
    }
    text += character;
    if (text.size() == kFirstColonAt || text.size() == kSecondColonAt) {
        text += ':';
    }
}

}  // namespace

Sint16 windowWidthFor(PanelMode mode) {
    return mode == PanelMode::Collapsed ? kNarrowWidth : kWideWidth;
}

InputActions handlePress(InputState& input, int x, int y) {
    InputActions actions;
    if (insideStrictly(kSearchBox, x, y)) {
        input.editMode = true;
        actions.push_back({ActionKind::StartEntry});
    } else if (input.editMode) {
        endEntry(input, true, actions);
    } else if (insideStrictly(kResetButton, x, y)) {
        actions.push_back({ActionKind::RearmSearch});
    } else if (input.panelMode == PanelMode::City && inRefreshArea(x, y)) {
        actions.push_back({ActionKind::RefreshFeed});
    } else if (inUpperArrowZone(x, y)) {
        switchPanel(input, true, actions);
    } else if (inLowerArrowZone(x, y)) {
        switchPanel(input, false, actions);
    }

    // The lamps answer every press, also one that only ended an entry.
    toggleOptions(x, y, input, actions);
    return actions;
}

InputActions handleEditKey(InputState& input, const SDL_keysym& key) {
    InputActions actions;
    switch (key.sym) {
    case SDLK_BACKSPACE:
        eraseLastTyped(input);
        return actions;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        endEntry(input, true, actions);
        return actions;
    case SDLK_ESCAPE:
        endEntry(input, false, actions);
        return actions;
    default:
        break;
    }
    if (const char digit = typedDigit(key.sym)) {
        appendTyped(input, digit);
    }
    return actions;
}

bool typedTimeUsable(const std::string& typedText) {
    if (typedText.size() < kShortestApplied || typedText.size() > kMaxTypedLength - 1) {
        return false;
    }
    // Only digits and the colons that came by themselves are ever typed.
    const auto field = [&](std::size_t at) { return std::stoi(typedText.substr(at, 2)); };
    return field(kFirstColonAt + 1) < 60 && field(kSecondColonAt + 1) < 60;
}

void blinkCaret(InputState& input) {
    input.caretText = input.caretText == " " ? "|" : " ";
}
