// The least a window like the clock's can cost while it waits: a window of the clock's size opened
// with the clock's video settings, which waits on its X connection and presents once a second, at
// the wall clock's second, filled with one colour; nothing else.
// tools/measure_idle.sh runs it beside the clock as the floor of the idle figures.
//
//   gloamwatch_floor    until SIGTERM, SIGINT or the window closed; 475 px wide, or
//                       GLOAMWATCH_FLOOR_WIDTH (968: the clock with a panel open)
//
// Its caption becomes "GW - floor" just before its first frame, as the clock's becomes its
// countdown, so that the time to the first frame is taken alike. No sound is opened.
#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kHeight = 480;

long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int main() {
    const char* asked = std::getenv("GLOAMWATCH_FLOOR_WIDTH");
    const int width = asked != nullptr ? std::atoi(asked) : 475;
    // As the clock sets them before it opens its window, and likewise left to the caller's choice.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    const int signals = signalfd(-1, &stopping, SFD_CLOEXEC | SFD_NONBLOCK);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(width, kHeight, 32, SDL_HWSURFACE);
    if (screen == nullptr) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const int x = SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11
                      ? ConnectionNumber(info.info.x11.display)
                      : -1;
    SDL_WM_SetCaption("GW - floor", nullptr);
    const Uint32 ground = SDL_MapRGB(screen->format, 70, 5, 5);

    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        signalfd_siginfo signal{};
        if (read(signals, &signal, sizeof signal) == static_cast<ssize_t>(sizeof signal)) {
            running = false;
        }
        SDL_FillRect(screen, nullptr, ground);
        SDL_Flip(screen);
        SDL_PumpEvents();
        pollfd waits[2] = {{x, POLLIN, 0}, {signals, POLLIN, 0}};
        if (running && SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0) {
            poll(waits, 2, static_cast<int>(1000 - nowMs() % 1000));
        }
    }
    SDL_Quit();
    return 0;
}
