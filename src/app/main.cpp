#include "app/app_state.h"
#include "app/build_info.h"
#include "app/command_line.h"
#include "player/folder_lock.h"
#include "app/main_loop.h"
#include "player/paths.h"
#include "app/startup.h"
#include "base/fatal.h"
#include "base/log_words.h"
#include "base/player_files.h"
#include "base/log.h"
#include "clock/wall_clock.h"
#include "ui/desktop_notifier.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
        fatalError(1, "%s\n", logWords(LogEvent::RuntimeFolderUnenterable, {search.root, "", std::strerror(errno)}).c_str());
    }
    // Run where its own folders are, the player's files keep the short names they have always had
    // there, which the panel's messages show.
    if (search.root == workingDirectory && player.folder == workingDirectory + "/data") {
        return "data";
    }
    return player.folder;
}

// Stops before anything of the folder is touched, saying why on standard error and to a player who
// started the clock from a menu. A stopping signal cuts the notice's wait short.
[[noreturn]] void stopAtStart(const std::string& busAddress, const std::string& title, const std::string& message,
                              int status, const sigset_t& stopping) {
    DesktopNotifier notifier;
    notifier.busAddress = busAddress;
    // Said as the notifier's own line: it is all this clock says, with or without a bus.
    logOnce(notifier.said, kNoticesUnavailable, LogLevel::Error, message);
    openDesktopNotifier(notifier);
    showNotice(notifier, Notice{title, message}, std::time(nullptr));
    // A bus that does not answer is given up as any notice is.
    const timespec step{0, 20 * 1000 * 1000};
    for (int waited = 0; waited < 6000 && noticesUnderWay(notifier); waited += 20) {
        if (sigtimedwait(&stopping, nullptr, &step) > 0) {
            break;
        }
        tendDesktopNotifier(notifier, std::time(nullptr));
    }
    closeDesktopNotifier(notifier);
    std::exit(status);
}

// One clock per player folder. The lock is kept until the process ends; the temporary files a
// writer killed half-way left are removed by the folder's one clock, before its writers start.
void takePlayerFolder(const AppState& state, const std::string& folder, const sigset_t& stopping) {
    const FolderLock lock = lockPlayerFolder(folder);
    if (lock.outcome == FolderLockOutcome::HeldElsewhere) {
        // Another clock owns the files: this one touches none of them.
        stopAtStart(state.notifier.busAddress, "Gloamwatch tourne déjà", secondClockMessage(pathForPlayer(folder, homeFolder())), 0, stopping);
    }
    if (lock.outcome == FolderLockOutcome::NotAFile) {
        const std::string lockShown = pathForPlayer(folder + "/" + kLockFileName, homeFolder());
        stopAtStart(state.notifier.busAddress, "Gloamwatch ne peut pas démarrer", lockNotAFileMessage(lockShown, lock.kind), 1, stopping);
    }
    if (lock.outcome == FolderLockOutcome::Taken) {
        removeStaleTemporaries(folder, {playerFileName(PlayerFile::Feed), playerFileName(PlayerFile::Settings)});
    }
}

sigset_t stoppingSignalSet() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&stopping, signal);
    }
    return stopping;
}

// A program a library starts is no part of the clock: it gets the stopping signals as they were.
void unblockStoppingSignalsInChild() {
    const sigset_t stopping = stoppingSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &stopping, nullptr);
}

// SIGTERM, SIGINT and a hang-up (the terminal closed, the session ending) stop the clock in order.
// They are held pending from the first line, before any thread starts so that every thread inherits
// the mask, and the loop's wait reads them: no handler of our own runs at an arbitrary moment, and a
// signal that comes at any moment of the start-up still ends the clock at its first wait (the start
// holds no wait of its own that does not read them: nothing in it waits on the session bus).
sigset_t holdStoppingSignals() {
    const sigset_t stopping = stoppingSignalSet();
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    pthread_atfork(nullptr, nullptr, unblockStoppingSignalsInChild);
    return stopping;
}

// The windowing library (SDL 2 under sdl12-compat) is made for games, and some of its defaults do
// not suit a clock left open all evening. It reads them from the environment when it starts, so
// they are all settled here, before it starts and before any thread reads the environment:
// - A game keeps the screen awake: it would ask the desktop's screensaver not to blank (Inhibit),
//   then simulate activity every 30 s over D-Bus and through X. The clock lets the screen blank
//   and lock: SDL_VIDEO_ALLOW_SCREENSAVER.
// - At SDL_Init it connects to the session bus and waits for its answer, for the screensaver, the
//   input methods (ibus, fcitx, the portal) and realtime threads (rtkit): a bus that accepts and
//   never answers would hold the start for ever, and with no bus at all libdbus would start one
//   (dbus-launch and a dbus-daemon that outlive the clock). It has no setting to stay off the bus,
//   so the address it reads names no bus (a transport no client knows, refused at once and never
//   autolaunched); the session's own address is returned, for our notifier alone, which connects
//   away from the loop. The clock types only digits: it needs no input method.
// - The window is shown by plain copies: without a graphics card, SDL's default OpenGL path loads
//   a software renderer that costs more than the clock itself (a player may still choose).
std::string settleWindowingLibrary() {
    const std::string sessionBus =
        sessionBusAddress(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
    setenv("SDL_VIDEO_ALLOW_SCREENSAVER", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return sessionBus;
}

}  // namespace

int main(int argc, char** argv) {
    const sigset_t stopping = holdStoppingSignals();
    // Before anything reads the time or starts a thread.
    useGameTimeZone();
    const std::string sessionBus = settleWindowingLibrary();
    answerCommandLine(argc, argv);
    std::string intendedFolder;
    const std::string playerFolder = settleFolders(intendedFolder);

    auto state = std::make_unique<AppState>();
    state->notifier.busAddress = sessionBus;
    if (!playerFolder.empty()) {
        usePlayerFolder(*state, playerFolder, homeFolder());
        takePlayerFolder(*state, playerFolder, stopping);
    } else if (!intendedFolder.empty()) {
        // The messages name the folder that could not be made, never a data/ of the install; nothing
        // is written while it is missing.
        usePlayerFolder(*state, intendedFolder, homeFolder());
        state->playerFolder.clear();
        state->settingsPath.clear();
    }
    startUp(*state);
    runMainLoop(*state);
    const int status = state->exitStatus;
    shutDown(*state);
    return status;
}
