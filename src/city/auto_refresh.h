// When the clock asks the game's server for the town by itself, politely: a fresh town at start-up,
// every ten minutes while the panel shows it, and once before each evening alert; never during the
// attack, never twice a minute, and less and less often while the server keeps failing.
#pragma once

#include <ctime>

// The waits, in seconds. A player always has these; GLOAMWATCH_TEST_WAIT_DIVISOR shortens them for
// the end-to-end tests (app/test_knobs.h).
struct RefreshWaits {
    long pressSpacing = 10;     // between a request and the next press that is heard
    long backOffStep = 10 * 60;  // twice this after one failure, doubled at each further one
    long longestWait = 60 * 60;
};

struct AutoRefresh {
    RefreshWaits waits;
    time_t lastRequest = 0;     // the last request of any kind, pressed or automatic; 0 for none
    int failures = 0;           // automatic tries that failed in a row
    bool startUpChecked = false;
    time_t lastBeforeAlert = 0;  // the alert moment whose refresh was last made
    time_t notBefore = 0;        // the server asked for no request before this instant; 0: it did not
    time_t automaticNotBefore = 0;  // its window is nearly used up: automatic requests wait till then
};

// What an answer said of the server's limits.
struct ServerLimits {
    bool refused = false;          // rate_limit_reached, an HTTP 429 or 503: ask again only when it says
    long retryAfterSeconds = -1;   // Retry-After in seconds; -1 when not given
    time_t retryAt = 0;            // Retry-After as a date, or X-RateLimit-Retry-After; 0 when not given
    long remaining = -1;           // X-RateLimit-Remaining; -1 when not given
    long windowSeconds = 60 * 60;  // how long the server's window takes to refill
};

// Below this many requests left in the server's window, automatic requests wait for it to refill.
constexpr long kFewRequestsLeft = 5;

// What the scheduler needs to know of the world at this instant.
struct RefreshScene {
    bool enabled = true;        // the option row; on when nothing says otherwise
    bool panelOpen = false;     // the city panel is shown
    bool optionPiston = false;  // moves the evening alerts 15 minutes earlier
    time_t feedModified = 0;    // when the feed file last changed; 0 when there is none
};

enum class RefreshReason { None, StartUp, Periodic, BeforeAlert };

// Whether an automatic request is due now. Marks what it returns as served (the start-up check, an
// alert's refresh), so that each is asked for once; the caller then makes the request, or notes
// that it could not (no key).
RefreshReason dueAutomaticRefresh(AutoRefresh& refresh, const RefreshScene& scene, time_t now);

// A press asks for a refresh: refused less than waits.pressSpacing (10 s) after the last request,
// and before the time a server that refused the last one gave.
bool pressMayRefresh(const AutoRefresh& refresh, time_t now);

// Every request that goes out, pressed or automatic.
void noteRequest(AutoRefresh& refresh, time_t now);

// How a request ended; a success ends the waiting after failures.
void noteRefreshResult(AutoRefresh& refresh, bool succeeded);

// What the answer received at `now` said of the limits: after a refusal, no request at all before
// the time the server gave (ten minutes when it gave none, a day at most); with fewer than
// kFewRequestsLeft requests left, no automatic one before its window refills.
void noteServerLimits(AutoRefresh& refresh, const ServerLimits& limits, time_t now);

// Whether a server's pause, ending at `until`, holds at `now`. A pause seen from further than a day
// away is of a clock set back since, and holds no more.
bool pausedUntil(time_t until, time_t now);

// The seconds an automatic try waits after the last request: a minute while all goes well; after
// failures in a row, twice the ten minutes of the regular refresh, doubled at each further failure,
// at most an hour (as the waits stand for a player).
long automaticWait(int failures, const RefreshWaits& waits = {});
