// The town's refresh as the loop runs it: handed to the download worker, pressed or by itself, and
// its outcome taken back at the next Tick.
#pragma once

struct AppState;

// A press in the city panel: ignored while a refresh runs or less than 10 s after the last request.
void pressRefresh(AppState& state);

// At each Tick: a reading of the feed file the worker finished is taken in, the outcome of a
// refresh that ended is shown (and a click for a pressed one), then an automatic refresh is made
// when one is due, a key is set and the file has been read once.
void tendRefresh(AppState& state);

// At the end of each Tick, its frame shown: a feed file whose stamp changed (at start-up, any file
// there) is handed to the worker to read.
void askChangedFeedReading(AppState& state);

void startRefreshWorker(AppState& state);

// Cuts a transfer under way short and waits for the worker; the feed stays as it was.
void stopRefreshWorker(AppState& state);
