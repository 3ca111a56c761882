// The least a window like the clock's can cost while it waits: a 475 x 480 window opened with the
// clock's video settings, filled with one colour and flipped four times a second, nothing else.
// tools/measure_idle.sh runs it beside the clock as the floor of the idle figures.
//
//   gloamwatch_floor      until SIGTERM, SIGINT (SDL turns both into a quit) or the window closed
//
// No sound is opened: the floor is the window's; what the clock's mixer costs is part of what the
// measurement sets against it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 475;
constexpr int kHeight = 480;
constexpr Uint32 kFramePeriodMs = 250;

}  // namespace

int main() {
    // As the clock sets them before it opens its window, and likewise left to the caller's choice.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_HWSURFACE);
    if (screen == nullptr) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("gloamwatch floor", nullptr);
    const Uint32 ground = SDL_MapRGB(screen->format, 70, 5, 5);

    // The clock's own pass: every pending event, then a frame when one is due or a sleep until it is.
    bool running = true;
    Uint32 lastFrame = SDL_GetTicks() - kFramePeriodMs;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                running = false;
            }
        }
        const Uint32 elapsed = SDL_GetTicks() - lastFrame;
        if (elapsed >= kFramePeriodMs) {
            SDL_FillRect(screen, nullptr, ground);
            SDL_Flip(screen);
            lastFrame += elapsed;
        } else if (running) {
            SDL_Delay(kFramePeriodMs - elapsed);
        }
    }
    SDL_Quit();
    return 0;
}
