// When the clock may ask the game's server for the town. It never asks on its own: MyHordes' terms
// for external applications forbid fetching its data at regular times, so every request answers
// something the player did (a press, the panel opened over an old town, a notification's action).
// What is left here is whether the server's limits let that request go now, and if not, until when.
#pragma once

#include <ctime>
#include <vector>

// The waits, in seconds. A player always has these; GLOAMWATCH_TEST_WAIT_DIVISOR shortens them for
// the end-to-end tests (app/test_knobs.h).
struct RefreshWaits {
    long pressSpacing = 10;  // between a request and the next one that goes out
};

// The server counts every key's requests; the clock keeps to less, whatever the server says, and
// counts them itself across restarts (city/request_log.h).
constexpr long kRequestsPerWindow = 60;
constexpr long kRequestWindow = 60 * 60;

// The town on disk older than this is fetched when the player opens the panel.
constexpr long kStaleTown = 10 * 60;

struct RequestLimits {
    RefreshWaits waits;
    time_t lastRequest = 0;   // the last request that went out; 0 for none
    time_t notBefore = 0;     // the server asked for no request before this instant; 0: it did not
    std::vector<time_t> log;  // the requests of the last window, oldest first (the file's, then ours)
};

// What the server's answer said of its limits.
struct ServerLimits {
    bool refused = false;          // rate_limit_reached, an HTTP 429 or 503: ask again only when it says
    long retryAfterSeconds = -1;   // Retry-After in seconds; -1 when not given
    time_t retryAt = 0;            // Retry-After as a date, or X-RateLimit-Retry-After; 0 when not given
    long remaining = -1;           // X-RateLimit-Remaining; -1 when not given
    long windowSeconds = 60 * 60;  // how long the server's window takes to refill
};

enum class RequestVerdict {
    Send,
    JustAsked,    // less than waits.pressSpacing after the last request
    ServerPause,  // before the time a server that refused gave
    WindowFull,   // kRequestsPerWindow requests already in the last kRequestWindow
    Attack,       // 00:00 to 00:40: the server answers only horde_attacking
};

struct RequestDecision {
    RequestVerdict verdict = RequestVerdict::Send;
    time_t possibleAt = 0;  // the first instant at which it would go out; now when it goes
    time_t lastRequest = 0;
};

// Whether a request the player asked for may go out at `now`, and if not why and from when.
RequestDecision decideRequest(const RequestLimits& limits, time_t now);

// Whether the panel's opening asks for the town: none on disk (feedModified 0), or older than
// kStaleTown. A town stamped later than now (a clock set back) tells nothing of its age and counts
// as old.
bool townIsStale(time_t feedModified, time_t now);

// Every request that goes out: kept in the log, which keeps only the last window's.
void noteRequest(RequestLimits& limits, time_t now);

// The log as read back from the file at start-up: what is older than a window is dropped, an
// instant ahead of now (a clock set back) counts as now, and the rest is kept in order.
void adoptRequestLog(RequestLimits& limits, std::vector<time_t> times, time_t now);

// What the answer received at `now` said of the limits: after a refusal, or with no request left,
// nothing before the time the server gave (ten minutes after a refusal that gave none, the window's
// length with none left, a day at most).
void noteServerLimits(RequestLimits& limits, const ServerLimits& server, time_t now);

// Whether a server's pause, ending at `until`, holds at `now`. A pause seen from further than a day
// away is of a clock set back since, and holds no more.
bool pausedUntil(time_t until, time_t now);
