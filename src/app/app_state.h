// The one record that holds everything the running clock knows, grouped by the code that owns it.
#pragma once

#include "city/city_report.h"
#include "clock/time_of_day.h"
#include "clock/wall_clock.h"
#include "sound/sound_bank.h"
#include "ui/fonts.h"
#include "ui/input.h"
#include "ui/widgets.h"

#include <SDL.h>

#include <ctime>
#include <string>

struct AppState {
    // The shell: window, loop and resources (app/).
    SDL_Surface* screen = nullptr;  // belongs to SDL; replaced when the window is re-created
    SurfacePtr windowIcon;          // kept while the window may be made anew
    bool running = true;
    Uint32 lastTickMs = 0;
    SDL_Event event{};  // the event being dispatched
    time_t now = 0;     // the instant of this pass
    WallClock clock;
    Sint16 windowWidth = 475;
    Sint16 windowHeight = 480;
    int backgroundTileWidth = 640;
    FontSet fonts;
    SoundBank sounds;

    // Widgets (ui/widgets).
    CountdownRow searchRow;
    CountdownRow attackRow;
    CountdownRow dayNightRow;
    OptionRow fouineurRow;
    OptionRow pistonRow;
    OptionRow summerTimeRow;  // built, never shown

    // The main window (ui/main_window).
    SurfacePtr backgroundImage;
    SurfacePtr backgroundTile;  // the picture laid over the ground once, as every Tick shows it
    SurfacePtr titleImage;
    SDL_Rect titlePos{120, 10, 0, 0};
    std::string dateText;
    SurfacePtr dateImage;
    SDL_Rect datePos{40, 90, 0, 0};
    SurfacePtr caretImage;
    SDL_Rect arrowPos{458, 0, 0, 0};
    SurfacePtr lowerArrowImage;

    // Input (ui/input).
    bool clickLatch = false;
    bool editMode = false;
    std::string typedText;  // at most 9 characters, colons included
    std::string caretText = " ";
    SDL_Rect caretPos{326, 146, 0, 0};
    SurfacePtr resetButton;
    SDL_Rect resetPos{430, 150, 0, 0};
    bool optionFouineur = false;
    bool optionPiston = false;
    PanelMode panelMode = PanelMode::Collapsed;

    // The clock (clock/countdowns).
    time_t searchTarget = 0;  // the instant at which the search countdown ends
    TimeOfDay searchCountdown{2, 0, 0.0};
    std::string searchText;
    TimeOfDay dayNightCountdown;
    std::string dayNightText;
    std::string dayNightLabel;
    TimeOfDay attackCountdown;
    std::string attackText;
    std::string attackLabel;
    int attackBlinkCounter = 0;
    std::string captionText;
    time_t lastSoundCheck = 0;  // moments up to this instant have been rung

    // The city panel (city/).
    CityReport cityReport;
    Uint32 panelBoxColor = 0;
    SurfacePtr panelBoxSurface;
    std::string feedBaseAddress = "https://www.hordes.fr";
    std::string refreshFailure;  // why the last refresh failed; empty after a good one
};
