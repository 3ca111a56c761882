#include "app/startup.h"

#include "app/app_state.h"
#include "app/display_check.h"
#include "app/fatal.h"
#include "city/feed_download.h"
#include "clock/countdowns.h"
#include "ui/main_window.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <string>

void openWindow(AppState& state) {
    state.screen = SDL_SetVideoMode(state.windowWidth, state.windowHeight, 32, SDL_HWSURFACE);
    if (state.screen == nullptr) {
        fatalError(1, "Impossible de charger le mode vidéo : %s\n", SDL_GetError());
    }
}

namespace {

// Stops the program as a window that cannot be made does, when SDL has fallen back to a driver
// that shows nothing; SDL itself is left to fail on the video mode when no driver started at all.
void refuseUnseenDisplay() {
    char driver[64] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) {
        return;
    }
    const std::string reason = unseenDisplayReason(driver, std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"));
    if (!reason.empty()) {
        fatalError(1, "Impossible de charger le mode vidéo : %s\n", reason.c_str());
    }
}

}  // namespace

void startUp(AppState& state) {
    SDL_Init(SDL_INIT_VIDEO);
    if (TTF_Init() == -1) {
        fatalError(1, "Erreur d'initialisation de TTF_Init : %s\n", SDL_GetError());
    }
    openSoundBank(state.sounds);
    // Every Tick renders text, so a missing face must stop the program before the window opens.
    openFontSet(state.fonts);

    // SDL 1.2 takes the icon only before the video mode is set.
    state.windowIcon = loadBmp("img/r_cmplst.bmp");
    if (state.windowIcon) {
        SDL_WM_SetIcon(state.windowIcon.get(), nullptr);
    }
    refuseUnseenDisplay();
    openWindow(state);
    SDL_WM_SetCaption("Gloamwatch", nullptr);

    state.backgroundImage = loadImage("img/fond_ecran.jpg");
    if (state.backgroundImage) {
        // Converted once to the window's format, so that the blit at every Tick is not a conversion.
        if (SurfacePtr converted{SDL_DisplayFormat(state.backgroundImage.get())}) {
            state.backgroundImage = std::move(converted);
        }
        SDL_SetAlpha(state.backgroundImage.get(), SDL_SRCALPHA, 130);
    }
    prepareBackgroundTile(state);
    state.titleImage = renderText(state.fonts.titleFont.get(), "Gloamwatch", SDL_Color{250, 120, 100, 0});
    state.titlePos = SDL_Rect{120, 10, 0, 0};

    state.feedBaseAddress = readFeedBaseAddress();
    readCityReport(state.cityReport, state.fonts.panelFont.get());

    state.panelBoxColor = SDL_MapRGB(state.screen->format, 0, 215, 210);
    state.datePos = SDL_Rect{40, static_cast<Sint16>(state.titlePos.y + 80), 0, 0};
    state.arrowPos.x = 458;

    state.searchRow.iconPos = SDL_Rect{15, 150, 0, 0};
    buildCountdownRow(state.searchRow, state.screen, state.fonts.rowFont.get(), "small_gather.gif",
                      "Prochaine fouille automatique : ", kWhite);
    state.caretPos = SDL_Rect{static_cast<Sint16>(state.searchRow.valuePos.x - 4),
                              state.searchRow.valuePos.y, 0, 0};

    state.now = clockNow(state.clock);
    state.lastSoundCheck = state.now;
    rearmSearchTarget(state);

    state.resetButton = loadImage("img/res_rec.gif");
    // The hit zone needs the button's height before the first Tick has drawn it.
    state.resetPos = SDL_Rect{static_cast<Sint16>(state.searchRow.boxRect.x + 110), 150,
                              static_cast<Uint16>(state.resetButton ? state.resetButton->w : 0),
                              static_cast<Uint16>(state.resetButton ? state.resetButton->h : 0)};

    state.attackRow.iconPos = SDL_Rect{15, 180, 0, 0};
    buildCountdownRow(state.attackRow, state.screen, state.fonts.rowFont.get(), "h_zombie.gif", "", kWhite);
    state.dayNightRow.iconPos = SDL_Rect{15, 210, 0, 0};
    buildCountdownRow(state.dayNightRow, state.screen, state.fonts.rowFont.get(), "", "", kWhite);

    TTF_Font* optionFont = state.fonts.optionFont.get();
    buildOptionRow(state.fouineurRow, 150, optionFont, kWhite, "Je suis fouineur (fouilles réduites à 1h30)");
    buildOptionRow(state.pistonRow, 170, optionFont, kWhite,
                   "Le piston-verrou est construit (fermeture des portes à 23h30)");
    buildOptionRow(state.summerTimeRow, 190, optionFont, kWhite, "Activer l'heure d'été (GMT +2)");

    state.clickLatch = false;
    state.editMode = false;
    state.attackBlinkCounter = 0;
    state.caretText = " ";
    state.panelMode = PanelMode::Collapsed;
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
