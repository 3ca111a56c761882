// The town's refresh as the loop runs it: asked for by the player alone (a press, the panel opened
// over an old town, the evening notifications' action), held back while the server's limits say
// so, handed to the download worker, and its outcome taken back at the next Tick.
#pragma once

struct AppState;

// A press in the city panel: answered in the panel, by a request or by why none went and when one
// may (a refresh under way says so already).
void pressRefresh(AppState& state);

// The city panel was just opened, or the clock started with it open: the town is asked for at a
// later Tick, once the feed file was read once, when the one on disk is older than ten minutes or
// missing, and a key is set.
void notePanelOpening(AppState& state);

// At each Tick: a reading of the feed file the worker finished is taken in, the outcome of a
// refresh that ended is shown (and a click for a pressed one), then what the player asked since the
// last Tick (the panel's opening, a notification's action) is asked of the server.
void tendRefresh(AppState& state);

// At the end of each Tick, its frame shown: a feed file whose stamp changed (at start-up, any file
// there) is handed to the worker to read.
void askChangedFeedReading(AppState& state);

// The worker started, and the requests of the last hour read back from the player's folder.
void startRefreshWorker(AppState& state);

// Cuts a transfer under way short and waits for the worker; the feed stays as it was.
void stopRefreshWorker(AppState& state);
