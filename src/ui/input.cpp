#include "ui/input.h"

#include "ui/main_window.h"

namespace {

constexpr int kResetZoneWidth = 16;
constexpr int kLampZoneWidth = 32;
constexpr int kArrowLeftBound = 458;   // strict
constexpr int kArrowRightBound = 477;  // inclusive
constexpr int kRefreshLeftBound = 500;  // strict; the right and bottom bounds are inclusive
constexpr int kRefreshRightBound = 999;
constexpr int kRefreshBottomBound = 499;
constexpr Sint16 kNarrowWidth = 475;
constexpr Sint16 kWideWidth = 968;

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

bool inArrowColumn(int x) {
    return kArrowLeftBound < x && x <= kArrowRightBound;
}

bool inRefreshArea(const InputState& input, int x, int y) {
    return input.panelMode == PanelMode::City && kRefreshLeftBound < x &&
           x <= kRefreshRightBound && 0 < y && y <= kRefreshBottomBound;
}

// The upper arrow opens and closes the city panel, the lower one the spare area; going from one
// open area to the other keeps the wide window.
void switchPanel(InputState& input, bool upperArrow, InputActions& actions) {
    const PanelMode opened = upperArrow ? PanelMode::City : PanelMode::Spare;
    input.panelMode = input.panelMode == opened ? PanelMode::Collapsed : opened;
    // The window is made anew even when the width stays, so the next Tick paints a clean window.
    actions.push_back({ActionKind::SwitchPanel});
}

// A press on the row's lamp, or on its label at the lamp's height, switches the flag.
void toggleOption(int x, int y, const OptionRow& row, bool& flag, ActionKind kind,
                  InputActions& actions) {
    SDL_Rect labelZone = row.labelPos;
    labelZone.y = row.lampPos.y;
    labelZone.h = row.lampPos.h;
    const int labelWidth = row.label ? row.label->w : 0;
    if (pointInZone(x, y, row.lampPos, kLampZoneWidth) || pointInZone(x, y, labelZone, labelWidth)) {
        flag = !flag;
        actions.push_back({kind});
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

bool pointInZone(int x, int y, const SDL_Rect& zone, int width) {
    return zone.x < x && x < zone.x + width && zone.y < y && y < zone.y + zone.h;
}

Sint16 windowWidthFor(PanelMode mode) {
    return mode == PanelMode::Collapsed ? kNarrowWidth : kWideWidth;
}

InputActions handlePress(InputState& input, const MainWindow& window, int x, int y) {
    InputActions actions;
    const int half = window.windowHeight / 2;

    if (pointInZone(x, y, window.searchRow.boxRect, window.searchRow.boxRect.w)) {
        input.editMode = true;
        actions.push_back({ActionKind::StartEntry});
    } else if (input.editMode) {
        endEntry(input, true, actions);
    } else if (pointInZone(x, y, window.resetPos, kResetZoneWidth)) {
        actions.push_back({ActionKind::RearmSearch});
    } else if (inRefreshArea(input, x, y)) {
        actions.push_back({ActionKind::RefreshFeed});
    } else if (inArrowColumn(x) && 0 < y && y < half) {
        switchPanel(input, true, actions);
    } else if (inArrowColumn(x) && half < y && y < 5 * half) {
        switchPanel(input, false, actions);
    }

    // The lamps answer every press, also one that only ended an entry.
    toggleOption(x, y, window.fouineurRow, input.optionFouineur, ActionKind::ToggleFouineur, actions);
    toggleOption(x, y, window.pistonRow, input.optionPiston, ActionKind::TogglePiston, actions);
    toggleOption(x, y, window.autoRefreshRow, input.optionAutoRefresh, ActionKind::ToggleAutoRefresh,
                 actions);
    toggleOption(x, y, window.notificationsRow, input.optionNotifications,
                 ActionKind::ToggleNotifications, actions);
    input.clickLatch = true;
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
