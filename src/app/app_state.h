// The one record that holds everything the running clock knows: each folder's own record, and the
// shell's few members.
#pragma once

#include "city/city_panel.h"
#include "city/city_state.h"
#include "clock/clock_state.h"
#include "clock/wall_clock.h"
#include "sound/sound_bank.h"
#include "ui/desktop_notifier.h"
#include "ui/fonts.h"
#include "ui/input.h"
#include "ui/main_window.h"

#include <SDL.h>

#include <ctime>
#include <string>

struct AppState {
    // The shell: loop and resources (app/).
    SurfacePtr windowIcon;  // kept while the window may be made anew
    bool running = true;
    Uint32 lastTickMs = 0;
    SDL_Event event{};  // the event being dispatched
    time_t now = 0;     // the instant of this pass
    WallClock clock;
    FontSet fonts;
    SoundBank sounds;
    DesktopNotifier notifier;
    std::string settingsPath;  // empty: the options are not remembered (the tests)
    LogMemory said;            // the shell's lasting problems, said once: a settings save, a frame
    std::string settingsShown = "data/settings.txt";  // as the player would type it, "~" for the home
    bool settingsSaveFailed = false;     // said once: the first save that failed
    bool settingsNotSavedUntold = false;

    MainWindow window;       // ui/main_window
    InputState input;        // ui/input
    ClockState clockState;   // clock/countdowns
    CityState city;          // city/
    CityPanel cityPanel;     // city/city_panel
};
