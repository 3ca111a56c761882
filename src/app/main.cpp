#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"

#include <cstdlib>
#include <memory>

int main(int, char**) {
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
