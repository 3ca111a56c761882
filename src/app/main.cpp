#include "app/app_state.h"
#include "app/build_info.h"
#include "app/command_line.h"
#include "app/folder_lock.h"
#include "app/main_loop.h"
#include "app/paths.h"
#include "app/startup.h"
#include "base/fatal.h"
#include "base/log.h"
#include "clock/wall_clock.h"
#include "ui/desktop_notifier.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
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

// The player's folder is settled first, while the working directory is still the one the clock was
// started from; then the folder with the pictures, fonts and sounds becomes the working directory,
// so that every path the program opens stays relative, as it has always been. Returns the player's
// folder, absolute, or an empty text when none could be had; then the folder that could not be made
// in `intended`.
std::string settleFolders(std::string& intended) {
    const std::string workingDirectory = currentDirectory();
    const PlayerFolder player =
        resolvePlayerFolder(workingDirectory, environmentValue("XDG_DATA_HOME"), homeFolder());
    if (!player.problem.empty()) {
        // The clock still runs; only the key, the town and the settings cannot be kept.
        logLine(LogLevel::Warning, player.problem);
        intended = player.intended;
    }

    const RuntimeRootSearch search = findRuntimeRoot(workingDirectory, executablePath(), kInstalledRuntimeFolder);
    if (search.root.empty()) {
        fatalError(1, "%s\n", missingRuntimeFilesMessage(search).c_str());
    }
    if (search.root != workingDirectory && chdir(search.root.c_str()) != 0) {
        fatalError(1, "Impossible d'entrer dans le dossier « %s » : %s\n", search.root.c_str(),
                   std::strerror(errno));
    }
    // Run where its own folders are, the player's files keep the short names they have always had
    // there, which the panel's messages show.
    if (search.root == workingDirectory && player.folder == workingDirectory + "/data") {
        return "data";
    }
    return player.folder;
}

// Another clock runs on the player's folder: it owns the files, this one touches none of them and
// says why it stops, on standard error and to a player who started it from a menu.
[[noreturn]] void leaveTheFolderToTheOtherClock(const std::string& folder) {
    const std::string message = secondClockMessage(pathForPlayer(folder, homeFolder()));
    DesktopNotifier notifier;
    // Said as the notifier's own line: it is all this clock says, with or without a bus.
    logOnce(notifier.said, kNoticesUnavailable, LogLevel::Error, message);
    openDesktopNotifier(notifier);
    showNotice(notifier, Notice{"Gloamwatch tourne déjà", message}, std::time(nullptr));
    // A bus that does not answer is given up as any notice is.
    for (int waited = 0; waited < 6000 && noticesUnderWay(notifier); waited += 20) {
        usleep(20 * 1000);
        tendDesktopNotifier(notifier, std::time(nullptr));
    }
    closeDesktopNotifier(notifier);
    std::exit(0);
}

// One clock per player folder. The lock is kept until the process ends; the temporary files a
// writer killed half-way left are removed by the folder's one clock, before its writers start.
void takePlayerFolder(const AppState& state, const std::string& folder) {
    const FolderLock lock = lockPlayerFolder(folder);
    if (lock.outcome == FolderLockOutcome::HeldElsewhere) {
        leaveTheFolderToTheOtherClock(folder);
    }
    if (lock.outcome == FolderLockOutcome::Taken) {
        removeStaleTemporaries(folder, {std::filesystem::path(state.city.paths.feed).filename().string(),
                                        std::filesystem::path(state.settingsPath).filename().string()});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything reads the time or starts a thread.
    useGameTimeZone();
    answerCommandLine(argc, argv);
    std::string intendedFolder;
    const std::string playerFolder = settleFolders(intendedFolder);

    // SIGTERM, SIGINT and a hang-up (the terminal closed, the session ending) stop the clock in
    // order. They are held pending, before any thread starts so that every thread inherits the
    // mask, and the loop's wait reads them: no handler of our own runs at an arbitrary moment, and
    // a signal that comes just before the wait still wakes it.
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopping, signal);
    }
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    // The window is shown by plain copies: without a graphics card, SDL's default OpenGL path
    // loads a software renderer that costs more than the clock itself (a player may still choose).
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);

    auto state = std::make_unique<AppState>();
    if (!playerFolder.empty()) {
        usePlayerFolder(*state, playerFolder, homeFolder());
        takePlayerFolder(*state, playerFolder);
    } else if (!intendedFolder.empty()) {
        // The messages name the folder that could not be made, never a data/ of the install; nothing
        // is written while it is missing.
        usePlayerFolder(*state, intendedFolder, homeFolder());
        state->playerFolder.clear();
        state->settingsPath.clear();
    }
    startUp(*state);
    runMainLoop(*state);
    shutDown(*state);
    return 0;
}
