#include "app/app_state.h"
#include "app/build_info.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// --help, --version and mistakes are answered before anything is opened.
void answerCommandLine(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.action) {
    case CommandAction::Run:
        return;
    case CommandAction::Help:
        std::fputs(usageText(kInstalledRuntimeFolder).c_str(), stdout);
        std::exit(0);
    case CommandAction::Version:
        std::fputs(versionText(kProgramVersion).c_str(), stdout);
        std::exit(0);
    case CommandAction::Misuse:
        std::fputs(misuseText(commandLine).c_str(), stderr);
        std::fputs(usageText(kInstalledRuntimeFolder).c_str(), stderr);
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    answerCommandLine(argc, argv);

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
