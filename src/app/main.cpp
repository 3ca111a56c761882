#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"

#include <csignal>
#include <cstdlib>
#include <memory>

int main(int, char**) {
    // A hang-up (the terminal closed, the session ending) stops the clock as SIGTERM does. It is
    // held pending, before any thread starts so that every thread inherits the mask, and the loop
    // looks for it at each pass: no handler of our own runs at an arbitrary moment.
    sigset_t hangUp;
    sigemptyset(&hangUp);
    sigaddset(&hangUp, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &hangUp, nullptr);

    // The window is shown by plain copies: without a graphics card, SDL's default OpenGL path
    // loads a software renderer that costs more than the clock itself (a player may still choose).
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);

    auto state = std::make_unique<AppState>();
    startUp(*state);
    runMainLoop(*state);
    shutDown(*state);
    return 0;
}
