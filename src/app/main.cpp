#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"

#include <memory>

int main(int, char**) {
    auto state = std::make_unique<AppState>();
    startUp(*state);
    runMainLoop(*state);
    shutDown(*state);
    return 0;
}
