#include "app/refresh.h"

#include "app/app_state.h"
#include "app/build_info.h"
#include "player/paths.h"
#include "base/log.h"
#include "base/log_words.h"
#include "city/feed_files.h"
#include "city/feed_reading.h"
#include "city/feed_worker.h"
#include "city/refresh_outcome.h"
#include "city/request_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// A held request's words stay at least this long, however soon it may be asked again.
constexpr time_t kHeldShownAtLeast = 2;

enum class RequestCause { Press, PanelOpening, NoticeAction };

// Said on the panel, and heard for a press; what the server said of its limits is kept.
void endRefresh(AppState& state, const RefreshOutcome& refresh, bool pressed) {
    CityState& city = state.city;
    city.refreshing = false;
    noteServerLimits(city.requests, refresh.limits, state.now);
    city.lastRefresh = RefreshEnd{refresh, state.now, std::nullopt};
    // A key written by hand while the clock runs: the panel's words follow at the next outcome.
    city.keySet = apiKeyPresent(city.paths.key);
    noteClockDifference(city.gameClock, refresh.machineClockAhead);
    if (refresh.limits.refused) {
        city.lastRefresh.pausedUntil = city.requests.notBefore;
    }
    // A press is answered with a click; a refresh asked from elsewhere is not heard.
    if (pressed) {
        playSample(state.sounds, SoundId::Click);
    }
}

// A folder or a FIFO where the address file goes names no server, but neither is it the absence
// of one: the player meant something there, and the default server is not asked in its place.
bool addressFileIsNoFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

void startRefresh(AppState& state, bool pressed) {
    CityState& city = state.city;
    if (addressFileIsNoFile(city.paths.address)) {
        // Spaced as a failed request would be; nothing reached the server, so nothing is counted.
        city.requests.lastRequest = state.now;
        RefreshOutcome refused;
        refused.result = RefreshResult::AddressNotAFile;
        endRefresh(state, refused, pressed);
        return;
    }
    // Read at each refresh, as the key is: an address edited while the clock runs serves at once.
    city.feedBaseAddress = readFeedBaseAddress(city.paths.address);
    if (!city.worker || !offerFeedJob(*city.worker, FeedJob{city.paths, city.feedBaseAddress, city.limits})) {
        return;
    }
    city.refreshing = true;
    city.refreshPressed = pressed;
    city.heldRequest = {};
    // Without a key nothing reaches the server: the worker says what to do, and no request is counted.
    if (!apiKeyPresent(city.paths.key)) {
        return;
    }
    noteRequest(city.requests, state.now);
    const bool written = writeRequestLog(city.requestLogPath, city.requests.log);
    logOnce(state.said, "requests", LogLevel::Warning,
            written ? "" : logWords(LogEvent::RequestLogNotWritten, {city.requestLogPath}));
}

// Whatever asked, the server's limits are kept: a request they hold back is told in the panel, with
// when it may go.
void askForTown(AppState& state, RequestCause cause) {
    CityState& city = state.city;
    if (city.refreshing) {
        return;  // the panel says a refresh is under way
    }
    const RequestDecision decision = decideRequest(city.requests, state.now);
    if (decision.verdict != RequestVerdict::Send) {
        city.heldRequest = HeldRequest{decision, state.now, std::max(decision.possibleAt, state.now + kHeldShownAtLeast)};
        return;
    }
    startRefresh(state, cause == RequestCause::Press);
}

}  // namespace

void pressRefresh(AppState& state) {
    askForTown(state, RequestCause::Press);
}

void notePanelOpening(AppState& state) {
    state.city.panelOpening = true;
}

void tendRefresh(AppState& state) {
    CityState& city = state.city;
    if (!city.worker) {
        return;
    }
    WorkerOutcome outcome = takeFeedOutcome(*city.worker);
    if (outcome.reading) {
        adoptFeedReading(city, std::move(*outcome.reading));
    }
    if (outcome.refresh) {
        endRefresh(state, *outcome.refresh, city.refreshPressed);
    }
    if (city.heldRequest.decision.verdict != RequestVerdict::Send && state.now >= city.heldRequest.until) {
        city.heldRequest = {};
    }
    // However many times it was clicked since the last Tick, the action asks once.
    if (state.notifier.refreshAsked > 0) {
        state.notifier.refreshAsked = 0;
        askForTown(state, RequestCause::NoticeAction);
    }
    // Until the file has been read once, its age is not known: a fresh town would look old, and the
    // opening waits for that reading.
    if (city.panelOpening && !city.firstReadingPending) {
        city.panelOpening = false;
        // As stamped when the file was last read: missing, it counts as older than any.
        const time_t modified = city.feedStamp.error == 0 ? city.feedStamp.modified : 0;
        if (state.input.panelMode == PanelMode::City && townIsStale(modified, state.now) &&
            apiKeyPresent(city.paths.key)) {
            askForTown(state, RequestCause::PanelOpening);
        }
    }
}

void askChangedFeedReading(AppState& state) {
    CityState& city = state.city;
    // While a refresh runs, the worker reads the file it writes at its end anyway.
    if (city.worker && !city.refreshing && feedFileChanged(city)) {
        askFeedReading(*city.worker, city.paths);
    }
}

void startRefreshWorker(AppState& state) {
    CityState& city = state.city;
    adoptRequestLog(city.requests, readRequestLog(city.requestLogPath), state.now);
    city.worker = std::make_shared<FeedWorker>();
    city.worker->helperPath = findFeedHelper(executablePath(), kFeedHelperFromExecutable);
    if (city.worker->helperPath.empty()) {
        logLine(LogLevel::Error, logWords(LogEvent::FeedHelperMissing, {kFeedHelperName}));
    }
    startFeedWorker(city.worker);
}

void stopRefreshWorker(AppState& state) {
    if (state.city.worker) {
        stopFeedWorker(*state.city.worker);
        state.city.worker.reset();
    }
}
