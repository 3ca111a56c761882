#include "app/frame.h"

#include "app/app_state.h"
#include "city/city_panel.h"
#include "city/panel_words.h"
#include "ui/main_window.h"
#include "ui/settings_page.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The part of the box inside the window; none when the window does not reach it.
bool insideWindow(const SDL_Rect& box, const SDL_Surface* screen, SDL_Rect& area) {
    const int left = std::max<int>(box.x, 0);
    const int top = std::max<int>(box.y, 0);
    const int right = std::min<int>(box.x + box.w, screen->w);
    const int bottom = std::min<int>(box.y + box.h, screen->h);
    if (right <= left || bottom <= top) {
        return false;
    }
    area = SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
                    static_cast<Uint16>(bottom - top)};
    return true;
}

bool reachesPanel(const SDL_Rect& area) {
    const SDL_Rect& panel = frameBoxRect(FrameBox::CityPanel);
    return area.x + area.w > panel.x;
}

// The whole window's drawing, which the screen's clip rectangle holds to the box being painted.
void drawWindow(AppState& state, bool panel) {
    drawMainWindow(state.window, state.fonts, state.input, state.now);
    if (panel && state.input.panelMode == PanelMode::City) {
        drawCityPanel(state.window.screen, state.cityPanel, state.fonts, state.city);
    } else if (panel && state.input.panelMode == PanelMode::Settings) {
        drawSettingsPage(state.window.screen, state.settingsPage, state.fonts, state.input);
    }
}

std::string cityPanelLook(const AppState& state) {
    if (state.input.panelMode == PanelMode::Settings) {
        return settingsPageLook(state.settingsPage, state.input);
    }
    if (state.input.panelMode != PanelMode::City) {
        return {};
    }
    const CityState& city = state.city;
    return std::to_string(city.readingsTaken) + (city.refreshing ? "\n…\n" : "\n\n") + refreshNoteLine(city) + "\n" +
           (city.gameClock.shown ? clockDifferenceLine(*city.gameClock.shown) : "") +
           (city.keySet ? "\nkey\n" : "\n\n") + city.playerName;
}

}  // namespace

FrameLooks frameLooks(const AppState& state) {
    FrameLooks looks;
    auto look = [&looks](FrameBox box) -> std::string& { return looks[static_cast<std::size_t>(box)]; };
    const InputState& input = state.input;
    const MainWindow& window = state.window;
    const ClockWords& words = window.words;
    look(FrameBox::Date) = formatDateLine(state.now);
    const bool refused = input.refusalSteps > 0 && !input.editMode;
    look(FrameBox::SearchValue) = words.searchValue + '\n' + input.caretText + '\n' +
                                  std::to_string(window.caretPos.x) + (input.editMode ? "\nedit" : "") +
                                  (refused ? "\nrefused" : "");
    look(FrameBox::AttackRow) = words.attackLabel;
    look(FrameBox::AttackValue) = words.attackValue;
    const bool dawn = state.clockState.dayPhase == DayPhase::BeforeDawn;
    look(FrameBox::DayNightRow) = words.dayNightLabel + (dawn ? "\ndawn" : "\nfire");
    look(FrameBox::DayNightValue) = words.dayNightValue;
    for (const OptionEntry& entry : kOptionRows) {
        look(FrameBox::Options) += input.options[entry.option] ? '1' : '0';
    }
    look(FrameBox::Credits) = state.now < window.noteUntil ? window.noteText : std::string();
    look(FrameBox::CityPanel) = cityPanelLook(state);
    return looks;
}

void paintWhole(AppState& state) {
    SDL_SetClipRect(state.window.screen, nullptr);
    drawWindow(state, true);
}

void paintFrame(AppState& state) {
    FrameState& frame = state.frame;
    SDL_Surface* screen = state.window.screen;
    FrameLooks looks = frameLooks(state);
    std::vector<SDL_Rect> changed;
    for (const NamedBox& named : kFrameBoxes) {
        const std::size_t i = static_cast<std::size_t>(named.box);
        SDL_Rect area;
        if (!frame.whole && looks[i] != frame.looks[i] && insideWindow(named.rect, screen, area)) {
            changed.push_back(area);
        }
    }
    frame.looks = std::move(looks);
    if (frame.whole) {
        paintWhole(state);
        presentWhole(state.presenter, screen);
        frame.whole = false;
        ++frame.presents;
        return;
    }
    if (changed.empty()) {
        return;
    }
    for (SDL_Rect& area : changed) {
        SDL_SetClipRect(screen, &area);
        drawWindow(state, reachesPanel(area));
    }
    SDL_SetClipRect(screen, nullptr);
    presentBoxes(state.presenter, screen, changed);
    frame.boxesPainted += static_cast<unsigned>(changed.size());
    ++frame.presents;
}
