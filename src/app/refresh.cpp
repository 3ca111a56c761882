#include "app/refresh.h"

#include "app/app_state.h"
#include "city/feed_download.h"
#include "city/feed_reading.h"
#include "city/feed_worker.h"
#include "city/refresh_outcome.h"

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

// Said on the panel, and heard for a press; what the server said of its limits is kept.
void endRefresh(AppState& state, const RefreshOutcome& refresh, bool pressed) {
    CityState& city = state.city;
    city.refreshing = false;
    noteRefreshResult(city.autoRefresh, refresh.result == RefreshResult::Done);
    noteServerLimits(city.autoRefresh, refresh.limits, state.now);
    city.refreshFailure = refreshOutcomeText(refresh, city.paths.keyShown);
    noteClockDifference(city.gameClock, refresh.machineClockAhead);
    if (refresh.limits.refused) {
        city.refreshFailure = pausedFailure(city.refreshFailure, city.autoRefresh.notBefore, state.now);
    }
    // A press is answered; a refresh the clock made by itself every ten minutes is not heard.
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
        noteRequest(city.autoRefresh, state.now);  // tried again as a failed request would be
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
    noteRequest(city.autoRefresh, state.now);
}

}  // namespace

void pressRefresh(AppState& state) {
    // While the server asked for a pause, the panel already says until when.
    if (state.city.refreshing || !pressMayRefresh(state.city.autoRefresh, state.now)) {
        return;
    }
    startRefresh(state, true);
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
    // Until the file has been read once, its age is not known: a fresh feed would look stale.
    if (city.refreshing || city.firstReadingPending) {
        return;
    }
    RefreshScene scene;
    scene.enabled = state.input.options[Option::AutoRefresh];
    scene.panelOpen = state.input.panelMode == PanelMode::City;
    scene.optionPiston = state.input.options[Option::Piston];
    // As stamped when the file was last read: missing, it counts as older than any.
    scene.feedModified = city.feedStamp.error == 0 ? city.feedStamp.modified : 0;
    if (dueAutomaticRefresh(city.autoRefresh, scene, state.now) != RefreshReason::None &&
        apiKeyPresent(city.paths.key)) {
        startRefresh(state, false);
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
    state.city.worker = std::make_shared<FeedWorker>();
    startFeedWorker(state.city.worker);
}

void stopRefreshWorker(AppState& state) {
    if (state.city.worker) {
        stopFeedWorker(*state.city.worker);
        state.city.worker.reset();
    }
}
