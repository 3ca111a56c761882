#include "ui/input.h"

#include "ui/layout.h"

namespace {

constexpr size_t kMaxTypedLength = 9;
// The colons of HH:MM:SS come by themselves, after the 2nd and the 5th character.
constexpr size_t kFirstColonAt = 2;
constexpr size_t kSecondColonAt = 5;
// Fewer characters than HH:MM:S cannot be a search time.
constexpr size_t kShortestApplied = 7;
// Two seconds of 250 ms blink steps: long enough to be read, short enough not to hide the countdown.
constexpr int kRefusalSteps = 8;

void endEntry(InputState& input, bool apply, InputActions& actions) {
    if (apply && typedTimeUsable(input.typedText)) {
        actions.push_back({ActionKind::ApplyTypedTime, parseTimeOfDay(input.typedText, ":")});
    } else if (apply && !input.typedText.empty()) {
        input.refusalSteps = kRefusalSteps;
        actions.push_back({ActionKind::RefuseTypedTime});
    }
    actions.push_back({ActionKind::EndEntry});
    input.editMode = false;
    input.caretText = " ";
    input.typedText.clear();
}

// The upper arrow opens and closes the city panel, the lower one the settings page; going from one
// open area to the other keeps the wide window.
void switchPanel(InputState& input, bool upperArrow, InputActions& actions) {
    const PanelMode opened = upperArrow ? PanelMode::City : PanelMode::Settings;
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

// A field may hold a pasted text far longer than it keeps, so that saving says why; past this much
// more is not taken.
constexpr std::size_t kMaxFieldTyped = 4 * kMaxFieldBytes;

int fieldAt(const InputState& input, int x, int y) {
    if (input.panelMode != PanelMode::Settings) {
        return -1;
    }
    for (std::size_t row = 0; row < kPlayerFieldCount; ++row) {
        if (insideStrictly(fieldBoxOfRow(row), x, y)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

void endField(InputState& input, InputActions& actions, ActionKind kind) {
    InputAction action{kind};
    action.row = input.fieldEditing;
    if (kind == ActionKind::SaveField) {
        action.text = withoutOuterBlanks(input.fieldText);
    }
    actions.push_back(std::move(action));
    input.fieldEditing = -1;
    input.fieldText.clear();
    input.fieldCaret = false;
}

void startField(InputState& input, int row, InputActions& actions) {
    if (input.fieldEditing == row) {
        return;
    }
    if (input.fieldEditing >= 0) {
        endField(input, actions, ActionKind::CancelField);
    }
    input.fieldEditing = row;
    input.fieldText.clear();
    InputAction action{ActionKind::StartFieldEdit};
    action.row = row;
    actions.push_back(std::move(action));
}

void appendCodePoint(std::string& text, Uint16 code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void eraseLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) {
            return;
        }
    }
}

InputActions handleFieldKey(InputState& input, const SDL_keysym& key) {
    InputActions actions;
    switch (key.sym) {
    case SDLK_ESCAPE:
        endField(input, actions, ActionKind::CancelField);
        return actions;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
        const FieldStatus refusal = fieldRefusal(withoutOuterBlanks(input.fieldText));
        if (refusal != FieldStatus::Quiet) {
            // The value stays in the box, for the player to mend.
            InputAction action{ActionKind::RefuseField};
            action.row = input.fieldEditing;
            action.status = refusal;
            actions.push_back(std::move(action));
            return actions;
        }
        endField(input, actions, ActionKind::SaveField);
        return actions;
    }
    case SDLK_BACKSPACE:
        eraseLastCharacter(input.fieldText);
        return actions;
    default:
        break;
    }
    if (key.sym == SDLK_v && (key.mod & KMOD_CTRL) != 0) {
        actions.push_back({ActionKind::PasteSelection});
        return actions;
    }
    // Other shortcuts type nothing.
    if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_META)) != 0 || key.unicode < 0x20 || key.unicode == 0x7F) {
        return actions;
    }
    if (input.fieldText.size() < kMaxFieldTyped) {
        appendCodePoint(input.fieldText, key.unicode);
    }
    return actions;
}

}  // namespace

Sint16 windowWidthFor(PanelMode mode) {
    return mode == PanelMode::Collapsed ? kNarrowWidth : kWideWidth;
}

InputActions handlePress(InputState& input, int x, int y) {
    InputActions actions;
    const int field = fieldAt(input, x, y);
    if (field >= 0) {
        if (input.editMode) {
            endEntry(input, true, actions);
        }
        startField(input, field, actions);
        toggleOptions(x, y, input, actions);
        return actions;
    }
    if (input.fieldEditing >= 0) {
        // A press away from the field leaves it as it was saved, and does nothing else.
        endField(input, actions, ActionKind::CancelField);
        toggleOptions(x, y, input, actions);
        return actions;
    }
    const int citizen = input.panelMode == PanelMode::City && !input.editMode
                            ? citizenAt(x, y, input.citizenCount, input.citizenNames)
                            : -1;
    if (insideStrictly(kSearchBox, x, y)) {
        input.editMode = true;
        actions.push_back({ActionKind::StartEntry});
    } else if (input.editMode) {
        endEntry(input, true, actions);
    } else if (insideStrictly(kResetButton, x, y)) {
        actions.push_back({ActionKind::RearmSearch});
    } else if (citizen >= 0) {
        InputAction action{ActionKind::MarkCitizen};
        action.row = citizen;
        actions.push_back(std::move(action));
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

InputActions handleMiddlePress(InputState& input, int x, int y) {
    InputActions actions;
    const int field = fieldAt(input, x, y);
    if (field < 0) {
        return actions;
    }
    if (input.editMode) {
        endEntry(input, true, actions);
    }
    startField(input, field, actions);
    actions.push_back({ActionKind::PasteSelection});
    return actions;
}

void pasteIntoField(InputState& input, const std::string& text) {
    if (input.fieldEditing < 0) {
        return;
    }
    input.fieldText += withoutOuterBlanks(text).substr(0, kMaxFieldTyped);
}

InputActions handleEditKey(InputState& input, const SDL_keysym& key) {
    if (input.fieldEditing >= 0) {
        return handleFieldKey(input, key);
    }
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

void blinkCaret(InputState& input, int64_t phase) {
    const bool shown = (phase - input.entryPhase) % 2 != 0;
    if (input.editMode) {
        input.caretText = shown ? "|" : " ";
    }
    input.fieldCaret = input.fieldEditing >= 0 && shown;
}
