#include "test_support.h"

#include "app/main_loop.h"
#include "app/present.h"
#include "ui/layout.h"

#include <gtest/gtest.h>
// After the test library, whose names Xlib's macros would take.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Bool
#undef None

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

static void PrintTo(PanelMode mode, std::ostream* out) {
    *out << panelName(mode);
}

namespace {

bool sameRects(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].w != b[i].w || a[i].h != b[i].h) {
            return false;
        }
    }
    return true;
}

// The screen's pixels, row after row.
std::vector<Uint32> pixelsOf(SDL_Surface* screen) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(screen->w * screen->h));
    for (int y = 0; y < screen->h; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y * screen->w)], static_cast<const Uint8*>(screen->pixels) + y * screen->pitch,
                    static_cast<std::size_t>(screen->w) * 4);
    }
    return pixels;
}

bool inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

SDL_Rect wholeOf(const SDL_Surface* screen) {
    return SDL_Rect{0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
}

// The pixels the window shows, read back from the X server, against the screen surface's; the
// count of pixels that differ (the byte X leaves unused aside). The window must lie wholly on the
// X screen.
long windowDiffersFromScreen(SDL_Surface* screen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) {
        return -1;
    }
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(screen->w),
                              static_cast<unsigned>(screen->h), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return -1;
    }
    long differing = 0;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            Uint32 shown = static_cast<Uint32>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            Uint32 painted = 0;
            std::memcpy(&painted, static_cast<const Uint8*>(screen->pixels) + y * screen->pitch + x * 4, 4);
            differing += shown != (painted & 0xFFFFFFu);
        }
    }
    SDL_UnlockSurface(screen);
    XDestroyImage(image);
    return differing;
}

class Presenting : public ::testing::TestWithParam<PanelMode> {
protected:
    void SetUp() override {
        state = startHeadless(onAPlainDay(10, 20, 30));
        if (GetParam() != PanelMode::Collapsed) {
            showPanel(*state, GetParam());
        }
        runPass(*state);
        ASSERT_TRUE(awaitFeedReading(*state));
        // To the start of a second, the feed's words shown: the next present is the second's alone.
        while (state->sounds.open || clockNowMs(state->clock) % 1000 != 0 || state->frame.whole) {
            runPass(*state);
        }
        runTick(*state);
    }
    void TearDown() override { shutDown(*state); }

    // The next second's frame, through the loop's own passes.
    void nextSecond() {
        const unsigned presents = state->frame.presents;
        while (state->frame.presents == presents) {
            runPass(*state);
        }
    }

    std::unique_ptr<AppState> state;
};

// Whatever the driver: each second sends the parts of the clock that changed and nothing else (each
// rectangle sent holds a changed pixel, none reaches past the clock's area, every changed pixel is
// sent), an exposed window is sent whole, and what was sent is what a whole repaint paints.
TEST_P(Presenting, ASecondSendsWhatChangedAndAnExposureTheWholeWindow) {
    SDL_Surface* screen = state->window.screen;
    for (int i = 0; i < 3; ++i) {
        const std::vector<Uint32> before = pixelsOf(screen);
        nextSecond();
        EXPECT_NE(state->presenter.lastPath, PresentPath::SdlFlip);
        const std::vector<Uint32> after = pixelsOf(screen);
        const std::vector<SDL_Rect>& sent = state->presenter.lastSent;
        std::vector<bool> holdsChange(sent.size(), false);
        long unsent = 0;
        for (int y = 0; y < screen->h; ++y) {
            for (int x = 0; x < screen->w; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * screen->w + x);
                bool covered = false;
                for (std::size_t r = 0; r < sent.size(); ++r) {
                    if (inside(sent[r], x, y)) {
                        covered = true;
                        holdsChange[r] = holdsChange[r] || before[at] != after[at];
                    }
                }
                unsent += before[at] != after[at] && !covered;
            }
        }
        EXPECT_EQ(unsent, 0) << describeRects(sent);
        for (std::size_t r = 0; r < sent.size(); ++r) {
            EXPECT_TRUE(holdsChange[r]) << "sent unchanged: " << describeRects({sent[r]});
            EXPECT_LE(sent[r].x + sent[r].w, kClosedSeparatorX + 1) << describeRects({sent[r]});
        }
    }
    // The areas on the screen are the pixels a whole repaint gives.
    std::vector<Uint8> partial(static_cast<const Uint8*>(screen->pixels),
                               static_cast<const Uint8*>(screen->pixels) + screen->pitch * screen->h);
    paintWhole(*state);
    EXPECT_EQ(std::memcmp(partial.data(), screen->pixels, partial.size()), 0);

    state->event = SDL_Event{};
    state->event.type = SDL_VIDEOEXPOSE;
    dispatchEvent(*state);
    runTick(*state);
    EXPECT_EQ(state->presenter.lastPath, PresentPath::SdlFlip);
    EXPECT_TRUE(sameRects(state->presenter.lastSent, {wholeOf(screen)})) << describeRects(state->presenter.lastSent);
}

// The unit tests' dummy driver has no X connection: the boxes go through SDL_UpdateRects, as on
// any display that cannot share memory with the clock.
TEST_P(Presenting, WithoutXTheBoxesGoThroughSdl) {
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    if (std::string(driver) == "x11") {
        GTEST_SKIP() << "an X display: see SharedMemoryShowsTheScreensPixels";
    }
    EXPECT_FALSE(state->presenter.shared);
    nextSecond();
    EXPECT_EQ(state->presenter.lastPath, PresentPath::SdlUpdateRects);
    EXPECT_EQ(state->presenter.sharedPresents, 0u);
}

// Run by tests/e2e/test_presented_frames.sh under an X server (SDL_VIDEODRIVER=x11): the boxes
// go through shared memory, and the window then shows the screen's pixels exactly, at each second
// and after the window was made anew at another width.
TEST_P(Presenting, SharedMemoryShowsTheScreensPixels) {
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    if (std::string(driver) != "x11") {
        GTEST_SKIP() << "needs an X display (SDL_VIDEODRIVER=x11)";
    }
    ASSERT_TRUE(state->presenter.shared) << "the X server refused to share memory";
    for (int i = 0; i < 3; ++i) {
        const unsigned shared = state->presenter.sharedPresents;
        nextSecond();
        EXPECT_EQ(state->presenter.lastPath, PresentPath::SharedMemory);
        EXPECT_EQ(state->presenter.sharedPresents, shared + 1);
        EXPECT_EQ(windowDiffersFromScreen(state->window.screen), 0) << "second " << i;
    }
    // The window made anew at the other width: the image is made again at its size.
    showPanel(*state, GetParam() == PanelMode::City ? PanelMode::Collapsed : PanelMode::City);
    runPass(*state);
    ASSERT_TRUE(state->presenter.shared);
    nextSecond();
    nextSecond();
    EXPECT_EQ(state->presenter.lastPath, PresentPath::SharedMemory);
    EXPECT_EQ(windowDiffersFromScreen(state->window.screen), 0);
}

// An hour of a player's doings, from 00:20 (the attack's word turning four times a second until
// 00:40): a search time typed and a short one refused, the options switched, the city panel opened
// and closed, a refresh asked for, the settings page opened with a field typed into and left.
// Every frame the loop presents is the frame a whole repaint of the same state gives, and every
// pixel that changed since the last frame was in what it sent; under X, the window shows it too.
TEST(PresentedHour, EveryFrameIsAWholeRepaintsAndSendsAllThatChanged) {
    ScopedWorkDir work;
    auto state = startHeadless(onAPlainDay(0, 20, 0));
    runPass(*state);
    ASSERT_TRUE(awaitFeedReading(*state));
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const bool onX = std::string(driver) == "x11";

    auto press = [&](int x, int y) { clickAt(*state, x, y); };
    auto key = [&](SDLKey sym, Uint16 unicode = 0) {
        state->event = SDL_Event{};
        state->event.type = SDL_KEYDOWN;
        state->event.key.keysym.sym = sym;
        state->event.key.keysym.unicode = unicode;
        dispatchEvent(*state);
    };
    auto arrow = [&](const SDL_Rect& at) { press(at.x + 5, at.y + 5); };
    // What the player does, at seconds from the start.
    const std::vector<std::pair<int, std::function<void()>>> doings = {
        {5, [&] { press(kSearchBox.x + 10, kSearchBox.y + 10); }},
        {6, [&] { key(SDLK_0); }},
        {7, [&] { key(SDLK_1); }},
        {8, [&] { key(SDLK_3); }},
        {9, [&] { key(SDLK_0); }},
        {10, [&] { key(SDLK_0); }},
        {11, [&] { key(SDLK_0); }},
        {12, [&] { key(SDLK_RETURN); }},
        {60, [&] { press(kSearchBox.x + 10, kSearchBox.y + 10); }},
        {61, [&] { key(SDLK_1); }},
        {62, [&] { key(SDLK_RETURN); }},
        {120, [&] { press(lampOfRow(0).x + 5, lampOfRow(0).y + 5); }},
        {125, [&] { press(lampOfRow(1).x + 5, lampOfRow(1).y + 5); }},
        {130, [&] { press(optionLabelOfRow(2).x + 10, optionLabelOfRow(2).y + 8); }},
        {135, [&] { press(lampOfRow(0).x + 5, lampOfRow(0).y + 5); }},
        {300, [&] { arrow(kUpperArrow); }},
        {900, [&] { arrow(kUpperArrow); }},
        {1500, [&] { arrow(kUpperArrow); }},
        {1510, [&] { press(700, 300); }},  // past 00:40: the refresh is not held back for the attack
        {1800, [&] { arrow(kUpperArrow); }},
        {2400, [&] { arrow(kLowerArrow); }},
        {2405, [&] {
             const SDL_Rect box = fieldBoxOfRow(static_cast<std::size_t>(PlayerField::Pseudo));
             press(box.x + 20, box.y + box.h / 2);
         }},
        {2406, [&] { key(SDLK_UNKNOWN, u'Z'); }},
        {2407, [&] { key(SDLK_UNKNOWN, u'o'); }},
        {2420, [&] { key(SDLK_ESCAPE); }},
        {2700, [&] { arrow(kLowerArrow); }},
    };
    const int64_t start = clockNowMs(state->clock);
    std::size_t next = 0;
    std::vector<Uint32> shown = pixelsOf(state->window.screen);
    unsigned frames = 0;
    unsigned partial = 0;
    while (clockNowMs(state->clock) - start < 3600 * 1000) {
        const int64_t elapsed = (clockNowMs(state->clock) - start) / 1000;
        if (next < doings.size() && elapsed >= doings[next].first) {
            doings[next++].second();
        }
        const unsigned presents = state->frame.presents;
        runPass(*state);
        if (state->frame.presents == presents) {
            continue;
        }
        ++frames;
        SDL_Surface* screen = state->window.screen;
        const std::vector<Uint32> presented = pixelsOf(screen);
        paintWhole(*state);
        const std::vector<Uint32> whole = pixelsOf(screen);
        const std::string at = "second " + std::to_string(elapsed) + ", " + describeRects(state->presenter.lastSent);
        ASSERT_EQ(presented, whole) << at;
        if (state->presenter.lastPath != PresentPath::SdlFlip && shown.size() == whole.size()) {
            ++partial;
            const std::vector<SDL_Rect>& sent = state->presenter.lastSent;
            long unsent = 0;
            for (int y = 0; y < screen->h; ++y) {
                for (int x = 0; x < screen->w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * screen->w + x);
                    bool covered = false;
                    for (std::size_t r = 0; r < sent.size() && !covered; ++r) {
                        covered = inside(sent[r], x, y);
                    }
                    unsent += shown[i] != whole[i] && !covered;
                }
            }
            ASSERT_EQ(unsent, 0) << at;
        }
        if (onX) {
            ASSERT_EQ(windowDiffersFromScreen(screen), 0) << at;
        }
        shown = whole;
    }
    EXPECT_EQ(next, doings.size()) << "every doing done";
    // The hour was played as a player would see it: the entry armed, the refusal, the lamps, the
    // panel and the page, the refresh's outcome; and more than an hour of seconds was presented,
    // the attack's word turning between them.
    EXPECT_EQ(state->input.panelMode, PanelMode::Collapsed);
    EXPECT_GT(frames, 3600u);
    EXPECT_GT(partial, frames - 20);
    shutDown(*state);
}

INSTANTIATE_TEST_SUITE_P(, Presenting, ::testing::Values(PanelMode::Collapsed, PanelMode::City),
                         [](const ::testing::TestParamInfo<PanelMode>& info) {
                             return std::string(panelName(info.param));
                         });

}  // namespace
