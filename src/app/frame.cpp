/*
 * Records each frame as a draw list from the app state and plays it onto the window's surface,
 * either whole or only where it differs from the last frame. paintFrame keeps two lists in
 * FrameState and swaps them after every frame, so the next frame is compared with this one.
 * paintWhole uses a list of its own and neither presents nor touches FrameState.
 */
#include "app/frame.h"

#include "app/app_state.h"
#include "app/present.h"
#include "city/city_panel.h"
#include "ui/main_window.h"
#include "ui/settings_page.h"

#include <utility>

void recordFrame(AppState& state, DrawList& list) {
    // Both are cleared because paintFrame reuses frame.drawing, which still holds a frame from two
    // frames ago.
    list.ops.clear();
    list.failure.clear();
    SDL_Surface* screen = state.window.screen;
    drawMainWindow(list, state.window, state.fonts, state.input, state.now);
    // The panel is recorded after the main window, so it is played later and drawn over it.
    if (state.input.panelMode == PanelMode::City) {
        drawCityPanel(list, screen, state.cityPanel, state.fonts, state.city);
    } else if (state.input.panelMode == PanelMode::Settings) {
        drawSettingsPage(list, screen, state.settingsPage, state.fonts, state.input);
    }
}

void paintWhole(AppState& state) {
    DrawList list;
    recordFrame(state, list);
    playDrawList(list, state.window.screen, nullptr);
}

void paintFrame(AppState& state) {
    FrameState& frame = state.frame;
    SDL_Surface* screen = state.window.screen;
    recordFrame(state, frame.drawing);
    if (frame.whole) {
        playDrawList(frame.drawing, screen, nullptr);
        presentWhole(state.presenter, screen);
        // After a single whole frame, later frames go back to partial painting; lastAreas is left
        // as it was.
        frame.whole = false;
        ++frame.presents;
    } else {
        // Each changed area replays the whole list clipped to that area.
        std::vector<SDL_Rect> changed = changedAreas(frame.drawn, frame.drawing, screen->w, screen->h);
        for (const SDL_Rect& area : changed) {
            playDrawList(frame.drawing, screen, &area);
        }
        // With no change nothing is presented, and presents, areasPainted and lastAreas stay as
        // they were.
        if (!changed.empty()) {
            presentBoxes(state.presenter, screen, changed);
            frame.areasPainted += static_cast<unsigned>(changed.size());
            ++frame.presents;
            frame.lastAreas = std::move(changed);
        }
    }
    // This frame becomes the one to compare against, and the older list becomes the storage that
    // recordFrame clears next time.
    std::swap(frame.drawn, frame.drawing);
}
