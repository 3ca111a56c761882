#include "app/startup.h"

#include "app/app_state.h"
#include "app/display_check.h"
#include "app/main_loop.h"
#include "player/paths.h"
#include "app/player_settings.h"
#include "app/build_info.h"
#include "ui/desktop_x11.h"
#include "app/refresh.h"
#include "player/settings.h"
#include "app/test_knobs.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/log_words.h"
#include "base/player_files.h"
#include "city/feed_files.h"
#include "city/feed_reading.h"
#include "clock/countdowns.h"
#include "ui/desktop_notifier.h"
#include "ui/main_window.h"

#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// SDL's window at that width; none when the display refuses it, or when a test takes it to.
SDL_Surface* windowOfWidth(Sint16 width, Sint16 refusedWidth) {
    if (width == refusedWidth || refusedWidth < 0) {
        SDL_SetError("largeur de %d px refusée", width);
        return nullptr;
    }
    return SDL_SetVideoMode(width, kWindowHeight, 32, SDL_HWSURFACE);
}

// The window of the open panel's width. Before the first frame a window that cannot be made ends
// the program; later the clock keeps the width it had, and says so once.
void openWindow(AppState& state) {
    MainWindow& window = state.window;
    const Sint16 had = window.windowWidth;
    const Sint16 wanted = windowWidthFor(state.input.panelMode);
    const bool first = window.screen == nullptr;
    SDL_Surface* screen = windowOfWidth(wanted, state.refusedWindowWidth);
    if (screen == nullptr && first) {
        fatalError(1, "%s\n", logWords(LogEvent::VideoModeFailed, {"", "", SDL_GetError()}).c_str());
    }
    if (screen != nullptr) {
        window.windowWidth = wanted;
        logOnce(state.said, "window", LogLevel::Error, "");
    } else {
        const std::string why = SDL_GetError();
        // SDL may have closed the old window on the way: it is made again at its width.
        screen = windowOfWidth(had, state.refusedWindowWidth);
        if (logOnce(state.said, "window", LogLevel::Error,
                    logWords(LogEvent::WindowKept, {std::to_string(had), std::to_string(wanted), why}))) {
            state.windowKeptUntold = true;
        }
        // The area the window has no room for stays closed.
        if (windowWidthFor(state.input.panelMode) != had && had == windowWidthFor(PanelMode::Collapsed)) {
            state.input.panelMode = PanelMode::Collapsed;
        }
    }
    if (screen == nullptr) {
        // Not even the old width: there is no window left to show the clock in.
        logLine(LogLevel::Error, logWords(LogEvent::WindowLost, {"", "", SDL_GetError()}));
        state.running = false;
        state.exitStatus = 1;
    }
    window.screen = screen;
}

// Stops the program as a window that cannot be made does, when SDL has fallen back to a driver
// that shows nothing; SDL itself is left to fail on the video mode when no driver started at all.
// The descriptor of SDL's connection to the X server, which the loop waits on; none without X.
int xConnectionOf() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return -1;
    }
    return ConnectionNumber(info.info.x11.display);
}

// The stopping signals main blocked, to be read by the loop; none when they are not blocked (the
// tests), so that they keep their usual effect.
int stoppingSignals() {
    sigset_t blocked;
    sigemptyset(&blocked);
    if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) {
        return -1;
    }
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigismember(&blocked, signal) == 1) {
            sigaddset(&stopping, signal);
        }
    }
    return sigisemptyset(&stopping) ? -1 : signalfd(-1, &stopping, SFD_CLOEXEC | SFD_NONBLOCK);
}

void refuseUnseenDisplay() {
    char driver[64] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) {
        return;
    }
    const std::string reason = unseenDisplayReason(driver, std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"));
    if (!reason.empty()) {
        fatalError(1, "%s\n", logWords(LogEvent::VideoModeFailed, {"", "", reason}).c_str());
    }
}

// The options and the open panel as the player left them.
Settings restoreSettings(InputState& input, const std::string& path) {
    if (path.empty()) {
        return Settings{};
    }
    const Settings saved = loadSettings(path);
    input.options = saved.options;
    input.panelMode = savedPanelMode(saved);
    return saved;
}

}  // namespace

std::string* playerPathSlot(AppState& state, PlayerFile file) {
    switch (file) {
    case PlayerFile::Feed:
        return &state.city.paths.feed;
    case PlayerFile::Key:
        return &state.city.paths.key;
    case PlayerFile::AppKey:
        return &state.city.paths.appKey;
    case PlayerFile::Address:
        return &state.city.paths.address;
    case PlayerFile::Pseudo:
        return &state.city.paths.pseudo;
    case PlayerFile::Settings:
        return &state.settingsPath;
    case PlayerFile::RequestLog:
        return &state.city.requestLogPath;
    case PlayerFile::Lock:  // opened where the folder is taken
        break;
    }
    return nullptr;
}

void usePlayerFolder(AppState& state, const std::string& folder, const std::string& home) {
    state.playerFolder = folder;
    for (const PlayerFileRow& row : kPlayerFiles) {
        if (std::string* slot = playerPathSlot(state, row.file)) {
            *slot = playerFilePath(folder, row.file);
        }
    }
    state.city.paths.keyShown = pathForPlayer(state.city.paths.key, home);
    state.settingsShown = pathForPlayer(state.settingsPath, home);
}

void saveSettingsOf(AppState& state) {
    if (state.settingsPath.empty()) {
        return;
    }
    Settings settings;
    settings.options = state.input.options;
    keepPanelMode(settings, state.input.panelMode);
    settings.searchEnd = state.clockState.searchTarget;
    // Said once in the clock's life, on standard error and to the player.
    if (!saveSettings(state.settingsPath, settings) &&
        logOnce(state.said, "settings", LogLevel::Error,
                logWords(LogEvent::SettingsNotSaved, {state.settingsPath}), SayAgain::Never)) {
        state.settingsNotSavedUntold = true;
    }
}

bool reopenWindow(AppState& state) {
    state.presenter.shared.reset();  // sent through the old window's connection, of the old width
    openWindow(state);
    if (state.window.screen == nullptr) {
        return false;
    }
    preparePresenting(state.presenter, state.window.screen);
    state.window.captionShown.clear();  // a new window is given its caption afresh
    state.frame.whole = true;           // and its first frame whole
    state.xConnection = xConnectionOf();
    state.windowPushedLeft = keepWindowOnScreen(state.window.windowWidth, state.windowPushedLeft);
    return true;
}

void startUp(AppState& state) {
    SDL_Init(SDL_INIT_VIDEO);
    if (TTF_Init() == -1) {
        fatalError(1, "%s\n", logWords(LogEvent::TextEngineFailed, {"", "", SDL_GetError()}).c_str());
    }
    openSoundBank(state.sounds);
    // Every Tick renders text, so a missing face must stop the program before the window opens.
    openFontSet(state.fonts);

    state.input = InputState{};
    const Settings saved = restoreSettings(state.input, state.settingsPath);

    // SDL 1.2 takes the icon only before the video mode is set.
    // The menu's icon (tools/make_images.py draws both from one picture).
    state.windowIcon = loadPicture("img/gloamwatch.png");
    SDL_WM_SetIcon(state.windowIcon.get(), nullptr);
    refuseUnseenDisplay();
    reopenWindow(state);
    SDL_WM_SetCaption("Gloamwatch", nullptr);
    buildMainWindow(state.window, state.fonts);
    for (std::size_t row = 0; row < kOptionCount; ++row) {
        const SurfacePtr& label = state.window.optionRows[row].label;
        state.input.optionLabelWidths[row] = label ? label->w : 0;
    }

    CityState& city = state.city;
    state.settingsPage.version = kProgramVersion;
    readPlayerFields(state);
    // The feed file is read on the worker like any later change, asked for once the first frame is
    // shown: a file however large or hostile never holds the window back.
    city.firstReadingPending = true;
    state.cityPanel.panelBoxColor = mapColour(state.window.screen, kPanelBoxColour);

    // The lamps show the options as they stand, some of which are on from the start.
    for (const OptionEntry& entry : kOptionRows) {
        showLamp(state.window, entry.option, state.input.options[entry.option]);
    }
    openDesktopNotifier(state.notifier);
    applyTestKnobs(city.requests.waits, city.limits);

    state.now = clockNow(state.clock);
    startRefreshWorker(state);
    // A clock started with its panel open has opened it, as far as the town's age goes.
    if (state.input.panelMode == PanelMode::City) {
        notePanelOpening(state);
    }
    state.clockState.lastSoundCheck = state.now;
    state.window.attackBlinkStep = 0;
    resumeSearchTarget(state.clockState, state.now, static_cast<time_t>(saved.searchEnd), state.input.options[Option::Fouineur]);

    // The first Tick counts one blink step, as the first of a run of Ticks a step apart would.
    state.lastPhase = clockNowMs(state.clock) / kBlinkPhaseMs - 1;
    state.signals = stoppingSignals();
    state.running = true;
    state.event = SDL_Event{};
}

void shutDown(AppState& state) {
    stopRefreshWorker(state);
    if (state.signals >= 0) {
        close(state.signals);
    }
    closeDesktopNotifier(state.notifier);
    closeFontSet(state.fonts);
    TTF_Quit();
    closeSoundBank(state.sounds);
    // Every image the state holds is released by its handle; the test clock is all that survives.
    const WallClock clock = state.clock;
    state = AppState{};
    state.clock = clock;
    SDL_Quit();
}
