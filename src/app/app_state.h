// The one record that holds everything the running clock knows: each folder's own record, and the
// shell's few members.
#pragma once

#include "app/frame.h"
#include "app/present.h"
#include "city/city_panel.h"
#include "city/city_state.h"
#include "clock/clock_state.h"
#include "clock/wall_clock.h"
#include "sound/sound_bank.h"
#include "ui/desktop_notifier.h"
#include "ui/fonts.h"
#include "ui/input.h"
#include "ui/main_window.h"
#include "ui/clipboard.h"
#include "ui/settings_page.h"

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <string>

struct AppState {
    // The shell: loop and resources (app/).
    SurfacePtr windowIcon;  // kept while the window may be made anew
    bool running = true;
    int64_t lastPhase = 0;  // the blink step (kBlinkPhaseMs) of the last Tick
    SDL_Event event{};  // the event being dispatched
    time_t now = 0;     // the instant of this pass
    int xConnection = -1;  // the X server's descriptor the loop waits on; none without X
    int signals = -1;      // the stopping signals, blocked since main, as a signalfd
    unsigned wakeUps = 0;  // waits the loop went into
    FrameState frame;
    Presenter presenter;  // how frames reach the display; made again with each window
    WallClock clock;
    FontSet fonts;
    SoundBank sounds;
    DesktopNotifier notifier;
    std::string settingsPath;  // empty: the options are not remembered (the tests)
    LogMemory said;            // the shell's lasting problems, said once: a settings save, a frame
    std::string settingsShown = "data/settings.txt";  // as the player would type it, "~" for the home
    bool settingsNotSavedUntold = false;  // a failed save, said on standard error, waits to be told
    bool windowKeptUntold = false;  // a width the display refused, said on standard error, waits to be told
    Sint16 refusedWindowWidth = 0;  // the tests' stand-in for a display that refuses this width (< 0: any)
    int exitStatus = 0;             // the program's, when the loop ends
    std::string playerFolder;  // where the player's files are; empty when none could be made
    Clipboard clipboard;       // a paste into a field of the settings page, under way or not
    int windowPushedLeft = 0;  // how far the wide window was moved left to stay on the screen
    // The last alert that rang, as the window would write it, until it is known whether the player
    // heard it or was notified (app/player_notes); empty once decided.
    std::string alertToSee;
    time_t alertRangAt = 0;

    MainWindow window;       // ui/main_window
    InputState input;        // ui/input
    ClockState clockState;   // clock/countdowns
    CityState city;          // city/
    CityPanel cityPanel;     // city/city_panel
    SettingsPage settingsPage;  // ui/settings_page
};
