// What the tests share: local instants in a fixed time zone, and the real start-up, headless.
#pragma once

#include "app/app_state.h"
#include "ui/fonts.h"

#include <gtest/gtest.h>
#include "app/build_info.h"
#include "app/main_loop.h"
#include "player/paths.h"
#include "app/startup.h"
#include "city/feed_stamp.h"
#include "city/feed_worker.h"
#include "city/panel_words.h"
#include "city/refresh_outcome.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Paris has summer time, so the same tests cover the changes to and from it.
// The feed's helper the build lays beside the tests, as beside the clock.
inline std::string feedHelperBesideTests() {
    return findFeedHelper(executablePath(), kFeedHelperFromExecutable);
}

inline void useParisTime() {
    setenv("TZ", "Europe/Paris", 1);
    tzset();
}

// An instant given by its Paris wall-clock reading.
inline time_t localInstant(int year, int month, int day, int hour, int minute, int second) {
    useParisTime();
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// A day without a change of time, for tests that only care about the clock face.
inline time_t onAPlainDay(int hour, int minute, int second) {
    return localInstant(2026, 12, 16, hour, minute, second);
}

// The program's own start-up with SDL's dummy drivers, its clock standing at the given instant.
// Run from the repository root, where the pictures, fonts and sounds are.
inline std::unique_ptr<AppState> startHeadless(time_t at) {
    useParisTime();
    auto state = std::make_unique<AppState>();
    setTestClock(state->clock, at);
    startUp(*state);
    return state;
}

// The colour of one pixel of a 24- or 32-bit surface, such as the window or a BMP picture.
// Rectangles as a failure message shows them.
inline std::string describeRects(const std::vector<SDL_Rect>& rects) {
    std::string out;
    for (const SDL_Rect& r : rects) {
        out += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
               std::to_string(r.h) + ") ";
    }
    return out;
}

// A window of the collapsed width under the dummy driver, with the faces, without the rest of the
// start-up.
class FacesAndWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        openFontSet(fonts);
        screen = SDL_SetVideoMode(475, 480, 32, SDL_HWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        closeFontSet(fonts);
        TTF_Quit();
        SDL_Quit();
    }

    FontSet fonts;
    SDL_Surface* screen = nullptr;
};

inline SDL_Color pixelAt(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 pixel = 0;
    if (bytes == 4) {
        pixel = *reinterpret_cast<const Uint32*>(at);
    } else {
        pixel = SDL_BYTEORDER == SDL_LIL_ENDIAN ? at[0] | at[1] << 8 | at[2] << 16
                                                : at[2] | at[1] << 8 | at[0] << 16;
    }
    SDL_UnlockSurface(surface);
    SDL_Color colour{};
    SDL_GetRGB(pixel, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

inline bool sameColour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// A left press at window coordinates and its release, handed over as the loop polls them.
inline void clickAt(AppState& state, int x, int y) {
    state.event = SDL_Event{};
    state.event.type = SDL_MOUSEBUTTONDOWN;
    state.event.button.button = SDL_BUTTON_LEFT;
    state.event.button.x = static_cast<Uint16>(x);
    state.event.button.y = static_cast<Uint16>(y);
    dispatchEvent(state);
    state.event = SDL_Event{};
    state.event.type = SDL_MOUSEBUTTONUP;
    dispatchEvent(state);
}

// The window as a press on an arrow leaves it for this panel, without the press.
inline void showPanel(AppState& state, PanelMode mode) {
    state.input.panelMode = mode;
    reopenWindow(state);
}

// The wide window with nothing drawn right of the clock but the background: the ground that the
// city panel's and the settings page's drawings are measured against.
inline void drawBareWideWindow(AppState& state) {
    if (state.input.panelMode == PanelMode::Collapsed) {
        showPanel(state, PanelMode::City);
    }
    DrawList list;
    drawMainWindow(list, state.window, state.fonts, state.input, state.now);
    playDrawList(list, state.window.screen, nullptr);
    state.frame.whole = true;  // the next Tick paints over it whole
}

// The download runs on its worker: Ticks go on, the clock standing still, until its outcome has
// come back (false when it has not within the given real seconds).
// The server the next refreshes ask, as the player names it: in the address file, read at each.
inline void serveFeedFrom(AppState& state, const std::string& address) {
    std::ofstream(state.city.paths.address) << address << "\n";
}

inline bool awaitRefresh(AppState& state, int seconds = 15) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (state.city.refreshing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runTick(state);
    }
    return !state.city.refreshing;
}

// The feed file as it stands now read by the worker and taken in by Ticks, the clock standing
// still (false when that did not happen within the given real seconds).
inline bool awaitFeedReading(AppState& state, int seconds = 15) {
    const FeedStamp stamp = stampOf(state.city.paths.feed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    runTick(state);
    while (state.city.feedStamp != stamp && std::chrono::steady_clock::now() < deadline) {
        waitForWake(state, 100);
        if (state.city.worker) {
            drainWorkerWake(*state.city.worker);
        }
        runTick(state);
    }
    return state.city.feedStamp == stamp;
}

// The panel's words for the town the city holds now.
inline TownLines shownLines(const CityState& city) {
    return townLines(city.town, city.paths.keyShown);
}

// Every way a refresh can fail: each result, an HTTP failure of the client's and of the server's,
// and the server's codes, known and not.
inline std::vector<RefreshOutcome> everyFailedRefresh() {
    std::vector<RefreshOutcome> outcomes;
    const int last = static_cast<int>(RefreshResult::ServerError);
    for (int value = static_cast<int>(RefreshResult::Done) + 1; value <= last; ++value) {
        RefreshOutcome outcome;
        outcome.result = static_cast<RefreshResult>(value);
        if (outcome.result == RefreshResult::HttpError) {
            for (long status : {404L, 503L}) {
                outcome.httpStatus = status;
                outcomes.push_back(outcome);
            }
        } else if (outcome.result == RefreshResult::ServerError) {
            for (const char* code : {"not_in_game", "horde_attacking", "invalid_keys", "user_not_found",
                                     "version_check", "xml_not_found", "maintenance", "missing_key",
                                     "disabled_feed", "rate_limit_reached", "only_available_to_secure_request", ""}) {
                outcome.serverCode = code;
                outcomes.push_back(outcome);
            }
        } else {
            outcomes.push_back(outcome);
        }
    }
    return outcomes;
}

// Whether the clock waits on the server after such an outcome, the failure line naming until when.
inline bool waitedOn(const RefreshOutcome& outcome) {
    return outcome.result == RefreshResult::TooManyRequests || outcome.result == RefreshResult::Unavailable;
}

// A file's bytes, or nothing when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// For the names of parameterised tests.
inline const char* panelName(PanelMode mode) {
    switch (mode) {
    case PanelMode::Collapsed:
        return "Collapsed";
    case PanelMode::Settings:
        return "Settings";
    case PanelMode::City:
        return "City";
    }
    return "Unknown";
}

// A working directory of the test's own: the repository's pictures, fonts and sounds, and an empty
// data/ folder, so that what the program writes never lands in the repository. Back to the
// previous directory, and the folder removed, when it goes out of scope.
struct ScopedWorkDir {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path dir;

    ScopedWorkDir() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "gloamwatch-test-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        for (const char* folder : {"img", "polices", "sons"}) {
            fs::create_directory_symlink(previous / folder, dir / folder);
        }
        fs::create_directory(dir / "data");
        fs::current_path(dir);
    }
    ~ScopedWorkDir() {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
};

// Runs the action and tells whether it ended by itself. One that waits on the FIFO is let go by a
// writer that comes and leaves, so that the test fails instead of hanging.
inline bool endsWithoutAWriter(const std::filesystem::path& fifo, const std::function<void()>& action) {
    std::future<void> done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        close(fd);
    }
    done.get();
    return false;
}

// Whether a temporary file of a whole-file write (`<path>.XXXXXX`) is left beside the path.
inline bool temporaryLeftBeside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Whether every byte sequence of the text is a whole UTF-8 character: a cut text must never end
// inside one.
inline bool validUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                     : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}
