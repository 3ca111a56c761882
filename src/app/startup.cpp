#include "app/startup.h"

#include "app/app_state.h"
#include "base/fatal.h"
#include "city/feed_download.h"
#include "clock/countdowns.h"
#include "ui/main_window.h"

#include <SDL_ttf.h>

namespace {

void openWindow(MainWindow& window) {
    window.screen = SDL_SetVideoMode(window.windowWidth, window.windowHeight, 32, SDL_HWSURFACE);
    if (window.screen == nullptr) {
        fatalError(1, "Impossible de charger le mode vidéo : %s\n", SDL_GetError());
    }
}

}  // namespace

void reopenWindow(AppState& state) {
    state.window.windowWidth = windowWidthFor(state.input.panelMode);
    openWindow(state.window);
}

void startUp(AppState& state) {
    SDL_Init(SDL_INIT_VIDEO);
    if (TTF_Init() == -1) {
        fatalError(1, "Erreur d'initialisation de TTF_Init : %s\n", SDL_GetError());
    }
    openSoundBank(state.sounds);
    // Every Tick renders text, so a missing face must stop the program before the window opens.
    openFontSet(state.fonts);

    // SDL 1.2 takes the icon only before the video mode is set.
    state.windowIcon = loadPicture("img/r_cmplst.bmp");
    SDL_WM_SetIcon(state.windowIcon.get(), nullptr);
    openWindow(state.window);
    SDL_WM_SetCaption("Gloamwatch", nullptr);
    buildMainWindow(state.window, state.fonts);

    CityState& city = state.city;
    city.feedBaseAddress = readFeedBaseAddress(city.paths.address);
    readCityReport(city.cityReport, state.fonts.panelFont.get(), city.paths.feed.c_str());
    state.cityPanel.panelBoxColor = SDL_MapRGB(state.window.screen->format, 0, 215, 210);

    state.input = InputState{};

    state.now = clockNow(state.clock);
    state.clockState.lastSoundCheck = state.now;
    state.clockState.attackBlinkCounter = 0;
    rearmSearchTarget(state.clockState, state.now, state.input.optionFouineur);

    state.running = true;
    state.lastTickMs = 0;
    state.event = SDL_Event{};
}

void shutDown(AppState& state) {
    closeFontSet(state.fonts);
    TTF_Quit();
    closeSoundBank(state.sounds);
    // Every image the state holds is released by its handle; the test clock is all that survives.
    const WallClock clock = state.clock;
    state = AppState{};
    state.clock = clock;
    SDL_Quit();
}
